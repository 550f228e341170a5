/*
 * Hands the scene manager the builder function for each scene number.
 */
#include "scenes/Scenes.h"

namespace qv {

void registerScenes(SceneManager& scenes) {
    scenes.registerScene(kStartScene, buildStartScene);
    scenes.registerScene(kMainScene, buildMainScene);
}

}  // namespace qv
