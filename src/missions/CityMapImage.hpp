#pragma once
// On the open-world level (a child of its root): the minimap's picture, drawn from the level
// itself when it loads
// (roads, blocks and plazas, the park's grass and its water, in their materials' colours) and
// handed to the radar system as its map profile. Pictures are kept for the process by the
// city's seed and level format, so loading the same city again reuses the one made first.
#include "engine/Component.hpp"
#include "missions/QuorvexTypes.hpp"

#include <memory>

namespace engine {
class Texture2D;
}

class CityMapImage : public engine::Component {
    SKY_COMPONENT(CityMapImage, engine::Component)
public:
    int citySeed = 0;        // written by the city generator
    int cityFormat = 1;      // the level's data format
    float metresPerPixel = 2.f;

    void Start() override;

    struct Made {
        std::shared_ptr<engine::Texture2D> picture;
        QVXMapProfile profile;
    };
    // The picture of this level: from the cache, or drawn now and kept.
    const Made* MakeOrReuse();
    // Pictures drawn so far in this process (a reused one is not counted again).
    static int PicturesDrawn();
    static void ForgetPictures();
    static std::string TextureName(int seed, int format);
};
