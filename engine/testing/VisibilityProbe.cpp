// The two frames are drawn by the game's own renderer into the front end's back buffer and read
// back; colours are compared in CIE Lab, where equal distances look about equally different.
#include "engine/testing/VisibilityProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "engine/app/CommandLine.h"
#include "engine/backends/gl/GlRenderer.h"
#include "engine/backends/gl/Screenshot.h"
#include "engine/backends/sdl/SdlFrontEnd.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace knead {

namespace {

struct Lab {
    float l, a, b;
};

// 8-bit sRGB to linear light, one entry per code.
const std::array<float, 256>& LinearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            float c = static_cast<float>(i) / 255.0f;
            t[static_cast<size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

float LabCurve(float t) {
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0f / 29.0f;
}

// Linear sRGB to CIE Lab with the D65 white of sRGB.
Lab ToLab(float r, float g, float b) {
    float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    float fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Lab PixelLab(const uint8_t* p) {
    const auto& lin = LinearTable();
    return ToLab(lin[p[0]], lin[p[1]], lin[p[2]]);
}

float Distance(Lab x, Lab y) {
    float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

float ToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::string FileName(const Visibility& v, const std::string& name) {
    std::string base = name.empty() ? v.path + "-frame" + std::to_string(v.frame) : name;
    for (char& c : base)
        if (c == '/' || c == ' ' || c == '\\') c = '_';
    return base;
}

}  // namespace

float ColourDifference(Color a, Color b) {
    return Distance(ToLab(ToLinear(a.r), ToLinear(a.g), ToLinear(a.b)), ToLab(ToLinear(b.r), ToLinear(b.g), ToLinear(b.b)));
}

SceneObject* FindObjectByPath(const World& world, const std::string& path) {
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (SceneObject* o : world.RootObjects()) {
        if (o->name != root) continue;
        if (slash == std::string::npos) return o;
        if (Transform* t = o->GetTransform().Find(path.substr(slash + 1))) return &t->GetSceneObject();
    }
    return nullptr;
}

int64_t Visibility::PixelsWithin(const Visibility& other) const {
    if (other.mask.size() != mask.size()) return 0;
    int64_t n = 0;
    for (size_t i = 0; i < mask.size(); ++i) n += mask[i] && other.mask[i];
    return n;
}

Color Visibility::MeanShownColor() const {
    double sum[3] = {0, 0, 0};
    int64_t n = 0;
    for (size_t i = 0; i < mask.size() && i * 4 + 3 < shown.size(); ++i) {
        if (!mask[i]) continue;
        for (int c = 0; c < 3; ++c) sum[c] += shown[i * 4 + static_cast<size_t>(c)];
        ++n;
    }
    if (!n) return Color::Black();
    auto mean = [&](int c) { return static_cast<float>(sum[c] / static_cast<double>(n) / 255.0); };
    return {mean(0), mean(1), mean(2), 1};
}

Visibility VisibilityProbe::Measure(const World& world, const std::string& path, float threshold) {
    std::vector<const SceneObject*> objects;
    if (const SceneObject* o = FindObjectByPath(world, path)) objects.push_back(o);
    return Measure(world, objects, path, threshold);
}

Visibility VisibilityProbe::Measure(const World& world, const SceneObject& object, float threshold) {
    std::string path;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        path = t->GetSceneObject().name + (path.empty() ? "" : "/" + path);
    return Measure(world, std::vector<const SceneObject*>{&object}, path, threshold);
}

Visibility VisibilityProbe::Measure(const World& world, const std::vector<const SceneObject*>& objects,
                                    const std::string& label, float threshold) {
    Visibility v;
    v.path = label;
    v.frame = world.Time().frameCount;
    v.width = frontEnd_.Width();
    v.height = frontEnd_.Height();
    std::vector<const Transform*> roots;
    for (const SceneObject* o : objects)
        if (o) roots.push_back(&o->GetTransform());
    if (roots.empty()) return v;
    v.found = true;

    // Hidden first, so the normal frame is the one left in the back buffer.
    GlRenderer& renderer = frontEnd_.Renderer();
    renderer.SetHiddenSubtrees(roots);
    frontEnd_.Draw(world);
    const bool readHidden = frontEnd_.ReadPixels(v.hidden);
    renderer.SetHiddenSubtrees({});
    frontEnd_.Draw(world);
    const bool readShown = frontEnd_.ReadPixels(v.shown);
    if (!readHidden || !readShown) return v;
    CountDifferences(v, threshold);
    return v;
}

Visibility VisibilityProbe::Compare(std::vector<uint8_t> shown, std::vector<uint8_t> other, int width, int height,
                                    const std::string& label, float threshold) {
    Visibility v;
    v.path = label;
    v.found = true;
    v.width = width;
    v.height = height;
    v.shown = std::move(shown);
    v.hidden = std::move(other);
    CountDifferences(v, threshold);
    return v;
}

void VisibilityProbe::CountDifferences(Visibility& v, float threshold) {
    const size_t count = static_cast<size_t>(std::max(v.width, 0)) * static_cast<size_t>(std::max(v.height, 0));
    if (v.shown.size() < count * 4 || v.hidden.size() < count * 4) {
        v.shown.clear();
        v.hidden.clear();
        return;
    }
    v.mask.assign(count, 0);
    v.minX = v.width;
    v.minY = v.height;
    for (int y = 0; y < v.height; ++y) {
        for (int x = 0; x < v.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(v.width) + static_cast<size_t>(x);
            const uint8_t* a = &v.shown[i * 4];
            const uint8_t* b = &v.hidden[i * 4];
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            if (Distance(PixelLab(a), PixelLab(b)) <= threshold) continue;
            v.mask[i] = 1;
            ++v.pixels;
            v.minX = std::min(v.minX, x);
            v.maxX = std::max(v.maxX, x);
            v.minY = std::min(v.minY, y);
            v.maxY = std::max(v.maxY, y);
        }
    }
    if (!v.pixels) v.minX = v.minY = 0;
    v.share = count ? static_cast<double>(v.pixels) / static_cast<double>(count) : 0.0;
}

bool VisibilityProbe::OpenOffscreen(SdlFrontEnd& frontEnd, int width, int height, std::string& message) {
    // Before SDL starts: draw without a display server unless the caller chose a driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Options options;
    options.screenWidth = width;
    options.screenHeight = height;
    if (!frontEnd.Open(options, message)) return false;
    frontEnd.SetFramePacing(false);
    return true;
}

std::string VisibilityProbe::PictureFolder() {
    if (const char* dir = std::getenv("KNEAD_PROBE_DIR"); dir && *dir) return dir;
    return (std::filesystem::temp_directory_path() / "knead-probe").string();
}

std::string VisibilityProbe::SavePictures(const Visibility& v, const std::string& name) {
    const size_t count = static_cast<size_t>(v.width) * static_cast<size_t>(v.height);
    if (!count || v.shown.size() < count * 4 || v.hidden.size() < count * 4 || v.mask.size() < count)
        return v.found ? "no pictures: the frame could not be read back" : "no pictures: no object at that path";
    const std::filesystem::path dir = PictureFolder();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "no pictures: cannot make " + dir.string() + ": " + ec.message();
    // The shown frame in grey at half brightness, the differing pixels magenta.
    std::vector<uint8_t> mask(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &v.shown[i * 4];
        const auto grey = static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 2000);
        const bool on = v.mask[i] != 0;
        mask[i * 4 + 0] = on ? 255 : grey;
        mask[i * 4 + 1] = on ? 0 : grey;
        mask[i * 4 + 2] = on ? 255 : grey;
        mask[i * 4 + 3] = 255;
    }
    const std::string base = FileName(v, name);
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"-shown.png", &v.shown}, {"-hidden.png", &v.hidden}, {"-mask.png", &mask}};
    for (const auto& [suffix, rgba] : files) {
        std::string error;
        if (!Screenshot::WritePng((dir / (base + suffix)).string(), v.width, v.height, *rgba, error))
            return "no pictures: " + error;
    }
    return "pictures in " + dir.string() + ": " + base + "-shown.png, " + base + "-hidden.png, " + base + "-mask.png";
}

std::string VisibilityProbe::Explain(const Visibility& v, const std::string& name) {
    std::ostringstream out;
    out << "'" << v.path << "' at frame " << v.frame << ": ";
    if (!v.found) {
        out << "no object at that path";
        return out.str();
    }
    out << v.pixels << " pixels differ (" << v.share * 100.0 << " % of " << v.width << "x" << v.height << ")";
    if (v.pixels) out << " in x " << v.minX << ".." << v.maxX << ", y " << v.minY << ".." << v.maxY;
    out << "; " << SavePictures(v, name);
    return out.str();
}

}  // namespace knead
