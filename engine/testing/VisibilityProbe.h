// How much of an object the player sees in a frame: the frame is drawn as the game draws it and
// again with the object and everything below it left out of the drawing (GlRenderer's hidden
// subtrees: nothing in the scene is deactivated), and the pixels whose colour differs by more
// than a just-noticeable difference are counted. What lies in front of the object, glass,
// particles, lighting and its own shadow all count as the player would see them.
// Tests and benchmarks only (docs/testing.md).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace knead {

class SdlFrontEnd;
class SceneObject;
class World;

// The figure for one object in one frame.
struct Visibility {
    std::string path;  // as asked
    bool found = false;  // the path (or the list) named an object of the world
    int64_t frame = 0;   // the world's frame count when it was measured
    int width = 0, height = 0;
    int64_t pixels = 0;  // pixels whose colour changes by more than the threshold
    double share = 0;    // pixels / (width * height)
    // The box around those pixels, top row 0 (empty when pixels is 0).
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    // Both pictures as RGBA rows from the top down, and one byte per pixel, 1 where it differs.
    std::vector<uint8_t> shown, hidden, mask;

    // Pixels that differ here and in `other`'s mask too (both of the same frame size): how much
    // of another object's area this one covers, e.g. of a window it is seen through.
    int64_t PixelsWithin(const Visibility& other) const;
    // The mean colour (sRGB, 0..1) of the shown picture over the differing pixels; black when
    // there are none.
    Color MeanShownColor() const;
};

class VisibilityProbe {
public:
    // CIE76 colour difference (ΔE*ab, sRGB through D65 Lab) above which a pixel counts as
    // changed: 2.3 is the usual just-noticeable difference.
    static constexpr float kJustNoticeable = 2.3f;

    // Measures through a front end that is open (OpenOffscreen or the test's own), with the
    // renderer and quality it was opened with.
    explicit VisibilityProbe(SdlFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    // Draws the world's current frame without and then with the object at `path` (see
    // FindObjectByPath) and compares the two. The back buffer holds the normal frame
    // afterwards, so a test may read or swap it as usual. A path that names nothing gives
    // found == false and no pixels.
    Visibility Measure(const World& world, const std::string& path, float threshold = kJustNoticeable);
    Visibility Measure(const World& world, const SceneObject& object, float threshold = kJustNoticeable);
    // Several objects left out together (the filling pieces on every slice), as one figure
    // under the name `label`; found is false when the list is empty.
    Visibility Measure(const World& world, const std::vector<const SceneObject*>& objects, const std::string& label,
                       float threshold = kJustNoticeable);

    // Two pictures of one size (RGBA rows, top first) compared the same way, e.g. the same
    // frame of two runs: `shown` and `other` become the Visibility's shown and hidden pictures.
    static Visibility Compare(std::vector<uint8_t> shown, std::vector<uint8_t> other, int width, int height,
                              const std::string& label, float threshold = kJustNoticeable);

    // Opens `frontEnd` at this drawable size on SDL's offscreen video driver (unless
    // SDL_VIDEODRIVER already names one, e.g. x11 under Xvfb), without frame pacing; false with
    // the reason when no GL context can be made.
    static bool OpenOffscreen(SdlFrontEnd& frontEnd, int width, int height, std::string& message);

    // The folder failure pictures go to: KNEAD_PROBE_DIR, else knead-probe in the temp folder.
    static std::string PictureFolder();
    // Writes NAME-shown.png, NAME-hidden.png and NAME-mask.png (the shown frame greyed, the
    // differing pixels magenta) into PictureFolder(); NAME is `name`, or the path and frame when
    // empty. Returns a line that says where they are, or why they could not be written.
    static std::string SavePictures(const Visibility& v, const std::string& name = "");
    // For a failing check's message: the figure and where SavePictures put the pictures.
    //   EXPECT_GT(v.pixels, 1000) << VisibilityProbe::Explain(v);
    static std::string Explain(const Visibility& v, const std::string& name = "");

private:
    static void CountDifferences(Visibility& v, float threshold);

    SdlFrontEnd& frontEnd_;
};

// An object by its path as the scene files name objects: names from a root object down,
// "Board/Knife" (the first root of that name whose children hold the rest); inactive objects
// are found too. Null when nothing matches.
SceneObject* FindObjectByPath(const World& world, const std::string& path);

// CIE76 colour difference of two sRGB colours (0..1).
float ColourDifference(Color a, Color b);

}  // namespace knead
