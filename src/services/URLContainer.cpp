/*
 * Registers both link records for reflection under their members' own names; dataContainingLinks
 * nests one DataContainingLinks record per list, so renaming a key here breaks data saved under
 * the old one.
 */
#include "services/URLContainer.hpp"

SKY_DEFINE_RECORD(DataContainingLinks) {
    using D = DataContainingLinks;
    r.Field("iconsUrls", &D::iconsUrls);
    r.Field("screenshotsUrls", &D::screenshotsUrls);
    r.Field("promotionalUrl", &D::promotionalUrl);
    r.Field("descriptionalUrl", &D::descriptionalUrl);
    r.Field("chartboostLinkFileUrl", &D::chartboostLinkFileUrl);
}

SKY_DEFINE_RECORD(URLContainer) {
    using U = URLContainer;
    r.Field("dataContainingLinks", &U::dataContainingLinks);
    r.Field("accountName", &U::accountName);
    r.Field("showAdsFlagLinkFileUrl", &U::showAdsFlagLinkFileUrl);
}
