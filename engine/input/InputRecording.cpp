// Reading and writing replay files.
#include "engine/input/InputRecording.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/Fields.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace knead {

namespace {

// Turns pointer events into JSON text and back, for files holding one object per line or a single
// JSON array. ReadFile loads the text and passes it to Parse, which sends each entry through
// ReadEntry along with the frame before it. Errors travel back as strings, gaining an entry or
// line number in Parse and the path in ReadFile, where they are logged. Loading is all or nothing:
// one bad entry leaves the caller's list empty.
bool ReadEntry(const Json& j, int64_t previousFrame, RecordedPointerEvent& out,
               std::string& error) {
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    auto frame = j.find("frame");
    if (frame == j.end() || !frame->is_number_integer() || frame->get<int64_t>() < 0) {
        error = "\"frame\" must be a whole number, 0 or more";
        return false;
    }
    out.frame = frame->get<int64_t>();
    // Equal frames are accepted, since several events may share one frame. After frame 7, another
    // 7 passes and 6 fails.
    if (out.frame < previousFrame) {
        error = "frame " + std::to_string(out.frame) + " comes after frame " +
                std::to_string(previousFrame) + " (frames must not decrease)";
        return false;
    }
    auto pointer = j.find("pointer");
    // A missing pointer means pointer 0, while one that is present but invalid is an error.
    if (pointer == j.end()) {
        out.event.pointerId = 0;
    } else if (!pointer->is_number_integer() || pointer->get<int64_t>() < 0 ||
               pointer->get<int64_t>() > 1000000) {
        error = "\"pointer\" must be a whole number from 0";
        return false;
    } else {
        // The upper limit checked above keeps this narrowing to int lossless.
        out.event.pointerId = static_cast<int>(pointer->get<int64_t>());
    }
    auto phase = j.find("phase");
    if (phase == j.end() || !phase->is_string() ||
        !ParsePointerPhase(phase->get_ref<const std::string&>().c_str(), out.event.phase)) {
        error = "\"phase\" must be \"down\", \"move\", \"up\" or \"cancel\"";
        return false;
    }
    auto x = j.find("x");
    auto y = j.find("y");
    if (x == j.end() || y == j.end() || !x->is_number() || !y->is_number() ||
        !FloatFromJson(x->get<double>(), out.event.position.x) ||
        !FloatFromJson(y->get<double>(), out.event.position.y)) {
        error = "\"x\" and \"y\" must be numbers (pixels)";
        return false;
    }
    return true;
}

}  // namespace

std::string InputRecording::FormatLine(const RecordedPointerEvent& e) {
    Json j = Json::object();
    j["frame"] = e.frame;
    j["pointer"] = e.event.pointerId;
    j["phase"] = PointerPhaseName(e.event.phase);
    j["x"] = FloatForJson(e.event.position.x);
    j["y"] = FloatForJson(e.event.position.y);
    // dump without an indent puts the object on a single line, which the line-by-line reader
    // depends on.
    return j.dump();
}

bool InputRecording::Parse(const std::string& text, std::vector<RecordedPointerEvent>& out,
                           std::string& error) {
    // Clearing first and filling a local list means a failure never leaves old or partial events
    // in out.
    out.clear();
    std::vector<RecordedPointerEvent> events;
    size_t first = text.find_first_not_of(" \t\r\n");
    int64_t previous = 0;
    // The first visible character picks the format. A line file begins with an object, so an
    // opening bracket means one array.
    if (first != std::string::npos && text[first] == '[') {
        // The false argument turns off exceptions; bad text comes back as a discarded value
        // instead.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_array()) {
            error = "not valid JSON";
            return false;
        }
        for (size_t i = 0; i < doc.size(); ++i) {
            RecordedPointerEvent e;
            std::string why;
            if (!ReadEntry(doc[i], previous, e, why)) {
                error = "entry " + std::to_string(i + 1) + ": " + why;
                return false;
            }
            previous = e.frame;
            events.push_back(e);
        }
    } else {
        std::istringstream in(text);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            // Blank lines are counted before being skipped, so the reported number matches what an
            // editor shows.
            ++lineNo;
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            Json j = Json::parse(line, nullptr, false);
            RecordedPointerEvent e;
            std::string why;
            if (j.is_discarded()) why = "not valid JSON";
            // ReadEntry runs just when the line parsed, and fills why itself if it fails.
            if (!why.empty() || !ReadEntry(j, previous, e, why)) {
                error = "line " + std::to_string(lineNo) + ": " + why;
                return false;
            }
            previous = e.frame;
            events.push_back(e);
        }
    }
    out = std::move(events);
    return true;
}

bool InputRecording::ReadFile(const std::string& path, std::vector<RecordedPointerEvent>& out) {
    out.clear();
    // A folder opens as a stream on some systems and then reads as nothing at all.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        Log::Error("Cannot read replay file " + path + ": it is a folder");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Cannot read replay file " + path + ": it cannot be opened");
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        Log::Error("Cannot read replay file " + path + ": reading failed");
        return false;
    }
    std::string error;
    // An empty file parses as zero events and counts as success.
    if (!Parse(ss.str(), out, error)) {
        Log::Error("Bad replay file " + path + ": " + error);
        return false;
    }
    return true;
}

bool InputRecording::WriteFile(const std::string& path,
                               const std::vector<RecordedPointerEvent>& events) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const RecordedPointerEvent& e : events) f << FormatLine(e) << '\n';
    // Writes are buffered, so flushing first lets the single check below catch late disk errors as
    // well as a failed open.
    f.flush();
    if (!f) {
        Log::Error("Cannot write replay file " + path);
        return false;
    }
    return true;
}

}  // namespace knead
