// Unpacking the content folder out of the app's package (Android: the APK's assets), since the
// game reads its content as files.
#pragma once

#include <string>

namespace knead {

// Copies the content folder `from` (read through SDL_RWFromFile: on Android a path inside the
// APK's assets, elsewhere a folder) into the folder `to`, the files being those its
// content.manifest lists. Nothing is copied when `to` already holds the same manifest (the same
// build); otherwise every listed file is written through a temporary name and renamed, files of
// the previous manifest no longer listed are removed, and the manifest is written last, so an
// unpack cut short is done again at the next start. A manifest entry that is not a plain
// relative path is refused. False, with `problem` set, when something cannot be read or written.
bool UnpackContent(const std::string& from, const std::string& to, std::string& problem);

}  // namespace knead
