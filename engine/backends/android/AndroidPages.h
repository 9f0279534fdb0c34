// The pages shipped with the game, opened on Android: the host activity shows them from the
// app's assets.
#pragma once

#include <string>

namespace knead {

class JavaBridge;

// Asks com.knead.game.KneadActivity.openBundledPage(rel) to show the bundled page `rel`
// ("legal/terms.html", checked by OpenBundledPage) in its page activity. False, with `problem`
// set, when there is no activity to start it from or Java threw.
bool OpenPageInActivity(JavaBridge& bridge, const std::string& rel, std::string& problem);

}  // namespace knead
