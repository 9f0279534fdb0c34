// Registration of generator steps.
#include "lib/ContentStep.h"

#include <algorithm>

namespace knead::content {

// Collects generator steps in one shared list: constructing a registrar appends a step, and
// sorting works on a copy, so the list itself keeps the order of registration.
std::vector<ContentStep>& StepRegistry::Steps() {
    static std::vector<ContentStep> steps;
    return steps;
}

void StepRegistry::Add(ContentStep step) {
    Steps().push_back(std::move(step));
}

std::vector<ContentStep> StepRegistry::Sorted() {
    std::vector<ContentStep> sorted = Steps();
    // Stable, so steps equal in both order and name keep their registration order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ContentStep& a, const ContentStep& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return sorted;
}

StepRegistrar::StepRegistrar(const char* name, int order, StepFunction run) {
    StepRegistry::Add(ContentStep{name, order, std::move(run)});
}

}  // namespace knead::content
