// Registration of generator steps: each step's .cpp registers itself and main runs them in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace knead::content {

class ContentContext;

using StepFunction = std::function<void(ContentContext&)>;

struct ContentStep {
    std::string name;
    int order = 0;  // lower runs first; ties run by name
    StepFunction run;
};

// Every registered step, kept in a function-local static so registrars in any translation unit
// may run before main without caring about initialisation order.
class StepRegistry {
  public:
    static void Add(ContentStep step);
    // The steps sorted by order, then name (a fixed order whatever the link order was).
    static std::vector<ContentStep> Sorted();

  private:
    static std::vector<ContentStep>& Steps();
};

struct StepRegistrar {
    StepRegistrar(const char* name, int order, StepFunction run);
};

}  // namespace knead::content

#define KNEAD_CONTENT_CAT2(a, b) a##b
#define KNEAD_CONTENT_CAT(a, b) KNEAD_CONTENT_CAT2(a, b)
// KNEAD_CONTENT_STEP("meshes", 500, MyStepFunction); at namespace scope in a step's .cpp.
#define KNEAD_CONTENT_STEP(name, order, fn)                                                      \
    static const ::knead::content::StepRegistrar KNEAD_CONTENT_CAT(kneadContentStep_, __LINE__)( \
        name, order, fn)
