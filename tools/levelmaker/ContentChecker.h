#pragma once
// Validation of a whole asset tree's puzzle content: the category list, every category's word list and
// its 25 level files. Each fault is one line naming the file and what is wrong with it.
#include <functional>
#include <string>
#include <vector>

namespace levelmaker {

struct CheckReport {
    std::vector<std::string> faults;
    int categories = 0;
    int wordLists = 0;
    int levels = 0;
};

class ContentChecker {
public:
    static constexpr int STAGES = 25;
    // Stages 1..10 hold six words, all different across those stages, so a list needs this many.
    static constexpr int MIN_DISTINCT_WORDS = 60;

    // Reads through the current engine's file lookup (its search path is the asset root). `progress`
    // is called once per category checked with the category's namespace.
    static CheckReport check(const std::function<void(const std::string&)>& progress = {});

    // The checks of one text each, as fault lines prefixed with `path`.
    static void checkWordList(const std::string& path, const std::string& text,
                              std::vector<std::string>& faults);
    static void checkLevel(const std::string& path, int stage, const std::string& text,
                           std::vector<std::string>& faults);
    // Words for a stage: 6 for stages 1 to 10, 9 for 11 to 25.
    static int wordsForStage(int stage) { return stage <= 10 ? 6 : 9; }
    // A namespace names a folder: letters, digits, '_' and '-' only.
    static bool isSafeNamespace(const std::string& nameSpace);
};

} // namespace levelmaker
