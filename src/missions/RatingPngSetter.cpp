/*
 * Gives the rating image a new random fill on each enable; an unset image is left alone.
 */
#include "missions/RatingPngSetter.hpp"

#include "engine/Random.hpp"
#include "engine/ui/Image.hpp"

SKY_DEFINE_COMPONENT(RatingPngSetter) { r.Field("ratingImage", &RatingPngSetter::ratingImage); }

void RatingPngSetter::OnEnable() {
    if (engine::Image* image = ratingImage.get()) image->SetFillAmount(engine::Random::Range(0.83f, 1.f));
}
