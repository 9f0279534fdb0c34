// Display names from data asset file names.
#include "game/ui/UiLabels.h"

#include <cctype>
#include <vector>

namespace knead::ui_labels {

// Turns an asset path into a readable label by cutting out the file stem, splitting it into
// lower-case words and joining them again with spaces. For example "a/KnifeBig-2.json" with the
// prefix "knife" gives knife, big, 2 and then "Big 2".
std::string NameFromPath(std::string_view path, std::string_view dropPrefix) {
    size_t slash = path.find_last_of('/');
    std::string_view stem = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, so "bowl.v2.json" leaves "bowl".
    stem = stem.substr(0, stem.find('.'));
    std::vector<std::string> words(1);
    for (size_t i = 0; i < stem.size(); ++i) {
        char c = stem[i];
        bool split = c == '_' || c == '-' || c == ' ';
        bool camel = i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
                     std::islower(static_cast<unsigned char>(stem[i - 1]));
        // A new word starts only when the last one has letters, so "a__b" gives two words, not
        // three.
        if ((split || camel) && !words.back().empty()) words.emplace_back();
        if (!split) words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (words.back().empty()) words.pop_back();
    std::string prefix(dropPrefix);
    for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The prefix stays when it is the only word: "flour" alone still reads "Flour".
    if (words.size() > 1 && !prefix.empty() && words.front() == prefix) words.erase(words.begin());
    std::string name;
    for (const std::string& w : words) {
        if (!name.empty()) name += ' ';
        name += w;
    }
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string EntryName(const Asset& asset, std::string_view kind) { return NameFromPath(asset.assetPath, kind); }

}  // namespace knead::ui_labels
