#pragma once
// The downloaded per-application ad-flag file.
// Declared so that readouts can name it; its behaviour comes with its subsystem.
#include "engine/Reflect.hpp"

class ShowAdsFlag_ServerDownload : public engine::Component {
    SKY_COMPONENT(ShowAdsFlag_ServerDownload, engine::Component)
public:
    // Set once the file has been downloaded and read.
    static inline bool dataDownloadedFromServerFlag = false;
};
