#pragma once
// The image, zoom, weather, transition and movie commands: what the script puts on the scene.
// A command whose slot or zoom window does not exist does nothing (ImageMove answers 7, which
// the runner takes as "go on"). Slot changes show at the next Update, which finishes every
// running tween, composes the slots and shows the result through a transition.

#include "scene/scene_images.h"

class CommandSet;

void RegisterImageCommands(CommandSet& commands);

namespace image_commands {

// The weather effect of `group` (rain, snow or leaves of `record`) started with its settings
// (its drops spread over the whole screen with `scatter`) when its on flag is set, else
// stopped. The commands and the loading of a saved game go through here.
enum class Weather { kRain, kSnow, kLeaf };
void ApplyWeather(Weather kind, const WeatherRecord& record, WeatherEffects& effects, bool scatter);

}  // namespace image_commands
