// How well pictures of recipes are read: every picture of the corpus that
// tools/picture-corpus/make-picture-corpus makes is imported without a language model, and its
// draft is scored against the picture's truth. One benchmark per kind of picture (light and dark
// phone screenshots, photos of printed pages, and the same pages as text PDFs, the ceiling that
// the rules reach on perfectly read text), one iteration each; after the run, tables by typeface
// (screenshots) and by orientation (photos) go to standard error, after one by kind.
//
//   CUVO_PICTURE_CORPUS=DIR          the corpus folder (with its corpus.json)
//   CUVO_PICTURE_CORPUS_SHOW=1       also print each wrong title and ingredient line, expected
//                                    against read, to standard error
//
// Counters: ingredients_exact (% of the truth's ingredient lines found word for word, white space
// collapsed), amounts_exact (% of the truth's amounts, number and unit, that the read line nearest
// to theirs starts with), wrong_unmarked (% of the truth's amounts read wrong on a line the draft
// does not mark for checking), lines_marked (% of ingredient lines marked), titles_exact (% of
// titles), authors_exact (% of authors), details_exact
// (% of the yields and times the truth gives, read as given), steps_exact (% of the truth's steps
// found as one step of one paragraph, word for word), step_words (% of the truth's method words
// found, as a multiset, edge punctuation ignored), failed (pictures whose import threw),
// s_per_picture (wall time of one import).

#include "cuvo/platform/Json.h"
#include "cuvo/platform/Regex.h"
#include "cuvo/platform/Text.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/structuring/DocumentRecipeImporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace cuvo;

namespace {

constexpr const char* corpusVariable = "CUVO_PICTURE_CORPUS";
constexpr const char* showVariable = "CUVO_PICTURE_CORPUS_SHOW";
constexpr std::string_view corpusIndex = "corpus.json";

// The benchmarks, one per kind of picture, in this order.
// The PDFs of the same pages, split by what they were laid out as, show what the rules make of
// perfectly read text: the ceiling for each kind of picture.
constexpr std::string_view groups[] = {"screenshot-light", "screenshot-dark", "photo",
                                       "pdf-of-screenshots", "pdf-of-photos"};

// What one picture shows and the draft a perfect reading of it gives.
struct Truth {
    std::string file;
    std::string group;
    std::string font;
    std::string orientation;
    std::string title;
    std::string author;
    std::optional<std::string> yield;
    std::optional<std::int64_t> prepMinutes;
    std::optional<std::int64_t> cookMinutes;
    std::optional<std::int64_t> totalMinutes;
    std::vector<std::string> ingredients;
    std::vector<std::string> steps;
};

// Counts over any number of pictures.
struct Score {
    int pictures = 0;
    int failed = 0;
    int ingredientLines = 0;
    int ingredientsExact = 0;
    int amounts = 0;
    int amountsExact = 0;
    int wrongAmountsUnmarked = 0; // read wrong, and not marked for checking
    int linesMarked = 0;          // ingredient lines marked for checking
    int titlesExact = 0;
    int authorsExact = 0;
    int details = 0;
    int detailsExact = 0;
    int steps = 0;
    int stepsExact = 0;
    int stepWords = 0;
    int stepWordsFound = 0;
    double seconds = 0;

    void add(const Score& other) {
        pictures += other.pictures;
        failed += other.failed;
        ingredientLines += other.ingredientLines;
        ingredientsExact += other.ingredientsExact;
        amounts += other.amounts;
        amountsExact += other.amountsExact;
        wrongAmountsUnmarked += other.wrongAmountsUnmarked;
        linesMarked += other.linesMarked;
        titlesExact += other.titlesExact;
        authorsExact += other.authorsExact;
        details += other.details;
        detailsExact += other.detailsExact;
        steps += other.steps;
        stepsExact += other.stepsExact;
        stepWords += other.stepWords;
        stepWordsFound += other.stepWordsFound;
        seconds += other.seconds;
    }
};

double percent(int part, int whole) {
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string stringMember(const platform::JsonValue& object, std::string_view key) {
    const platform::JsonValue* member = object.member(key);
    const std::string* text = member ? member->asString() : nullptr;
    return text ? *text : std::string();
}

std::optional<std::string> optionalStringMember(const platform::JsonValue& object,
                                                std::string_view key) {
    const platform::JsonValue* member = object.member(key);
    const std::string* text = member ? member->asString() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::int64_t> minutesMember(const platform::JsonValue& object, std::string_view key) {
    const platform::JsonValue* member = object.member(key);
    const std::int64_t* number = member ? member->asInteger() : nullptr;
    return number ? std::optional<std::int64_t>(*number) : std::nullopt;
}

std::vector<std::string> stringsMember(const platform::JsonValue& object, std::string_view key) {
    std::vector<std::string> strings;
    const platform::JsonValue* member = object.member(key);
    if (const platform::JsonArray* array = member ? member->asArray() : nullptr)
        for (const platform::JsonValue& value : *array)
            if (const std::string* text = value.asString())
                strings.push_back(*text);
    return strings;
}

// The group of a picture: screenshots by theme, other kinds by kind.
std::string groupOf(const platform::JsonValue& truth) {
    const std::string kind = stringMember(truth, "kind");
    if (kind == "screenshot")
        return kind + "-" + stringMember(truth, "theme");
    if (kind == "pdf")
        return "pdf-of-" + stringMember(truth, "source") + "s";
    return kind;
}

std::vector<Truth> loadCorpus(const std::filesystem::path& folder) {
    const std::optional<platform::JsonValue> index =
        platform::Json::parse(fileText(folder / corpusIndex));
    const platform::JsonValue* pictures = index ? index->member("pictures") : nullptr;
    if (!pictures || !pictures->asArray())
        throw std::runtime_error((folder / corpusIndex).string() + " lists no pictures");
    std::vector<Truth> corpus;
    for (const platform::JsonValue& entry : *pictures->asArray()) {
        const std::string truthFile = stringMember(entry, "truth");
        const std::optional<platform::JsonValue> truth =
            platform::Json::parse(fileText(folder / truthFile));
        if (!truth || !truth->asObject())
            throw std::runtime_error("unreadable truth " + truthFile);
        corpus.push_back(
            Truth{stringMember(entry, "file"), groupOf(*truth), stringMember(*truth, "font"),
                  stringMember(*truth, "orientation"), stringMember(*truth, "title"),
                  stringMember(*truth, "author"), optionalStringMember(*truth, "yield"),
                  minutesMember(*truth, "prepMinutes"), minutesMember(*truth, "cookMinutes"),
                  minutesMember(*truth, "totalMinutes"), stringsMember(*truth, "ingredients"),
                  stringsMember(*truth, "steps")});
    }
    return corpus;
}

// The text in canonical form with each run of white space made one space, trimmed.
std::string collapsed(std::string_view text) {
    std::string result;
    bool space = false;
    platform::Text::forEachCodePoint(platform::Text::canonicalForm(text), [&](char32_t c) {
        if (platform::Text::isWhitespace(c) || platform::Text::isNewline(c)) {
            space = !result.empty();
            return;
        }
        if (space)
            result += ' ';
        space = false;
        result += platform::Text::fromCodePoint(c);
    });
    return result;
}

// The words of a text, without the punctuation at their edges.
std::vector<std::string> words(std::string_view text) {
    constexpr std::string_view edges = ".,;:!?()\"'";
    std::vector<std::string> result;
    for (const std::string& word : platform::Text::split(collapsed(text), " ")) {
        const auto first = word.find_first_not_of(edges);
        if (first == std::string::npos)
            continue;
        result.push_back(word.substr(first, word.find_last_not_of(edges) - first + 1));
    }
    return result;
}

// Edits (insertions, deletions, substitutions of code points) that turn one text into another.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::u32string x, y;
    platform::Text::forEachCodePoint(a, [&](char32_t c) { x += c; });
    platform::Text::forEachCodePoint(b, [&](char32_t c) { y += c; });
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] != y[j - 1])});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// Lines compared as multisets: each read line matches at most one truth line. Each truth line
// found nowhere is paired with the nearest read line left over, for its amount and for showing;
// the read lines that pair with none are returned too.
struct LineComparison {
    int exact = 0;
    std::vector<std::pair<std::string, std::string>> exactPairs;
    std::vector<std::pair<std::string, std::optional<std::string>>> missed;
    std::vector<std::string> unmatched;
};

LineComparison compareLines(const std::vector<std::string>& expected,
                            std::vector<std::string> read) {
    LineComparison comparison;
    std::vector<std::string> wrong;
    for (const std::string& line : expected) {
        const auto match = std::ranges::find(read, line);
        if (match == read.end()) {
            wrong.push_back(line);
            continue;
        }
        ++comparison.exact;
        comparison.exactPairs.emplace_back(line, *match);
        read.erase(match);
    }
    for (const std::string& line : wrong) {
        const auto nearest = std::ranges::min_element(
            read, {}, [&](const std::string& candidate) { return editDistance(line, candidate); });
        if (nearest == read.end()) {
            comparison.missed.emplace_back(line, std::nullopt);
            continue;
        }
        comparison.missed.emplace_back(line, *nearest);
        read.erase(nearest);
    }
    comparison.unmatched = std::move(read);
    return comparison;
}

std::vector<std::string> collapsedAll(const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    for (const std::string& line : lines)
        result.push_back(collapsed(line));
    return result;
}

// The amount an ingredient line starts with, as the corpus writes amounts: numbers, vulgar
// fractions, slashed fractions, decimals and ranges, then an optional unit; nothing when the line
// starts with a word.
constexpr std::string_view amountPattern =
    R"(^(?:\d+(?:[./]\d+)?|[¼½¾⅓⅔⅛⅜⅝⅞])(?: ?[¼½¾⅓⅔⅛⅜⅝⅞])?(?:-\d+)?(?: ?(?:kg|g|ml|tbsp|tsp|cups?)\b)?)";
const platform::LazyRegex amountRegex{amountPattern};

std::optional<std::string> amountOf(std::string_view line) {
    const std::optional<platform::RegexMatch> match = amountRegex().firstMatch(line);
    return match ? std::optional<std::string>(match->text) : std::nullopt;
}

// Each truth step as the text of one step of one paragraph; a step read as several paragraphs
// is wrong, whatever its words.
std::string stepText(const model::RecipeStep& step) {
    std::string text;
    for (const std::string& paragraph : step.paragraphs)
        text += (text.empty() ? "" : " \u00b6 ") + collapsed(paragraph);
    return text;
}

int wordsFound(const std::vector<std::string>& expected, const std::vector<std::string>& read) {
    std::map<std::string, int> available;
    for (const std::string& word : read)
        ++available[word];
    int found = 0;
    for (const std::string& word : expected)
        if (int& count = available[word]; count > 0) {
            --count;
            ++found;
        }
    return found;
}

std::string guillemets(std::string_view text) {
    return "\u00ab" + std::string(text) + "\u00bb";
}

// Each wrong line with the read line nearest to it, then the read lines that match none.
void showLines(std::string_view kind, const LineComparison& comparison) {
    for (const auto& [line, nearest] : comparison.missed) {
        if (!nearest)
            std::fprintf(stderr, "  %s %s read nothing\n", std::string(kind).c_str(),
                         guillemets(line).c_str());
        else
            std::fprintf(stderr, "  %s %s read %s\n", std::string(kind).c_str(),
                         guillemets(line).c_str(), guillemets(*nearest).c_str());
    }
    for (const std::string& line : comparison.unmatched)
        std::fprintf(stderr, "  extra %s %s\n", std::string(kind).c_str(),
                     guillemets(line).c_str());
}

bool showing() {
    const char* value = std::getenv(showVariable);
    return value && *value && std::string_view(value) != "0";
}

Score scorePicture(const std::filesystem::path& folder, const Truth& truth) {
    Score score;
    score.pictures = 1;
    score.ingredientLines = static_cast<int>(truth.ingredients.size());
    std::vector<std::string> expectedWords;
    for (const std::string& step : truth.steps)
        std::ranges::move(words(step), std::back_inserter(expectedWords));
    score.stepWords = static_cast<int>(expectedWords.size());

    const std::string bytes = fileText(folder / truth.file);
    structuring::DocumentRecipeImporter::Options options;
    options.languageModel = nullptr;
    const auto start = std::chrono::steady_clock::now();
    std::optional<model::RecipeDraft> draft;
    std::string failure;
    try {
        draft = structuring::DocumentRecipeImporter::draft(
                    bytes, platform::UTType::ofFile(bytes, truth.file), options)
                    .draft;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    score.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!draft) {
        score.failed = 1;
        if (showing())
            std::fprintf(stderr, "%s: failed: %s\n", truth.file.c_str(), failure.c_str());
        return score;
    }

    const LineComparison ingredients =
        compareLines(collapsedAll(truth.ingredients), collapsedAll(draft->ingredients));
    score.ingredientsExact = ingredients.exact;
    std::vector<std::string> marked;
    for (std::size_t index : draft->uncertainAmounts)
        if (index < draft->ingredients.size())
            marked.push_back(collapsed(draft->ingredients[index]));
    score.linesMarked = static_cast<int>(marked.size());
    std::vector<std::pair<std::string, std::string>> wrongAmounts;
    const auto scoreAmount = [&](const std::string& line, const std::optional<std::string>& read) {
        const std::optional<std::string> amount = amountOf(line);
        if (!amount)
            return;
        ++score.amounts;
        const std::optional<std::string> readAmount = read ? amountOf(*read) : std::nullopt;
        if (readAmount == amount)
            ++score.amountsExact;
        else {
            const bool isMarked = read && std::ranges::find(marked, *read) != marked.end();
            score.wrongAmountsUnmarked += !isMarked;
            wrongAmounts.emplace_back(*amount, readAmount.value_or(read.value_or("")) +
                                                   (isMarked ? " (marked)" : ""));
        }
    };
    for (const auto& [line, read] : ingredients.exactPairs)
        scoreAmount(line, read);
    for (const auto& [line, read] : ingredients.missed)
        scoreAmount(line, read);

    const bool titleExact = collapsed(draft->title) == collapsed(truth.title);
    score.titlesExact = titleExact;
    score.authorsExact = collapsed(draft->author) == collapsed(truth.author);

    std::vector<std::string> wrongDetails;
    const auto scoreDetail = [&](const char* name, const auto& expected, const auto& read) {
        if (!expected)
            return;
        ++score.details;
        if (read == *expected)
            ++score.detailsExact;
        else
            wrongDetails.emplace_back(name);
    };
    scoreDetail("yield", truth.yield, collapsed(draft->yield));
    scoreDetail("prep", truth.prepMinutes, draft->prepMinutes);
    scoreDetail("cook", truth.cookMinutes, draft->cookMinutes);
    scoreDetail("total", truth.totalMinutes, draft->totalMinutes);

    std::vector<std::string> readSteps;
    for (const model::RecipeStep& step : draft->steps)
        readSteps.push_back(stepText(step));
    const LineComparison steps = compareLines(collapsedAll(truth.steps), readSteps);
    score.steps = static_cast<int>(truth.steps.size());
    score.stepsExact = steps.exact;
    std::vector<std::string> readWords;
    for (const model::RecipeStep& step : draft->steps)
        for (const std::string& paragraph : step.paragraphs)
            std::ranges::move(words(paragraph), std::back_inserter(readWords));
    score.stepWordsFound = wordsFound(expectedWords, readWords);

    if (showing()) {
        std::fprintf(stderr,
                     "%s: ingredients %d/%d, amounts %d/%d, title %s, details %d/%d, steps %d/%d, "
                     "step words %.0f%%, %.1f s\n",
                     truth.file.c_str(), score.ingredientsExact, score.ingredientLines,
                     score.amountsExact, score.amounts, titleExact ? "exact" : "wrong",
                     score.detailsExact, score.details, score.stepsExact, score.steps,
                     percent(score.stepWordsFound, score.stepWords), score.seconds);
        if (!titleExact)
            std::fprintf(stderr, "  title %s read %s\n", guillemets(collapsed(truth.title)).c_str(),
                         guillemets(collapsed(draft->title)).c_str());
        if (!score.authorsExact)
            std::fprintf(stderr, "  author %s read %s\n",
                         guillemets(collapsed(truth.author)).c_str(),
                         guillemets(collapsed(draft->author)).c_str());
        for (const std::string& name : wrongDetails)
            std::fprintf(stderr, "  %s wrong (yield read %s, prep %lld, cook %lld, total %lld)\n",
                         name.c_str(), guillemets(draft->yield).c_str(),
                         static_cast<long long>(draft->prepMinutes.value_or(-1)),
                         static_cast<long long>(draft->cookMinutes.value_or(-1)),
                         static_cast<long long>(draft->totalMinutes.value_or(-1)));
        showLines("ingredient", ingredients);
        for (const auto& [amount, read] : wrongAmounts)
            std::fprintf(stderr, "  amount %s read %s\n", guillemets(amount).c_str(),
                         guillemets(read).c_str());
        showLines("step", steps);
    }
    return score;
}

void report(benchmark::State& state, const Score& score) {
    state.counters["pictures"] = score.pictures;
    state.counters["failed"] = score.failed;
    state.counters["ingredients_exact"] = percent(score.ingredientsExact, score.ingredientLines);
    state.counters["amounts_exact"] = percent(score.amountsExact, score.amounts);
    state.counters["wrong_unmarked"] = percent(score.wrongAmountsUnmarked, score.amounts);
    state.counters["lines_marked"] = percent(score.linesMarked, score.ingredientLines);
    state.counters["titles_exact"] = percent(score.titlesExact, score.pictures);
    state.counters["authors_exact"] = percent(score.authorsExact, score.pictures);
    state.counters["details_exact"] = percent(score.detailsExact, score.details);
    state.counters["steps_exact"] = percent(score.stepsExact, score.steps);
    state.counters["step_words"] = percent(score.stepWordsFound, score.stepWords);
    state.counters["s_per_picture"] = score.pictures ? score.seconds / score.pictures : 0.0;
}

// The scores by typeface of the screenshots and by orientation of the photos, filled while the
// benchmarks run.
std::map<std::string, Score> byGroup;
std::map<std::string, Score> byTypeface;
std::map<std::string, Score> byOrientation;

void readGroup(benchmark::State& state, const std::filesystem::path& folder,
               const std::vector<Truth>& pictures) {
    for (auto _ : state) {
        Score total;
        for (const Truth& truth : pictures) {
            const Score score = scorePicture(folder, truth);
            total.add(score);
            byGroup[truth.group].add(score);
            if (truth.group.starts_with("screenshot"))
                byTypeface[truth.font].add(score);
            else if (truth.group == "photo")
                byOrientation[truth.orientation].add(score);
        }
        report(state, total);
    }
}

void printTable(std::string_view heading, const std::map<std::string, Score>& rows) {
    if (rows.empty())
        return;
    std::fprintf(stderr, "\n%-20s %8s %6s %12s %8s %10s %8s %7s %8s %6s %10s %11s\n",
                 std::string(heading).c_str(), "pictures", "failed", "ingredients%", "amounts%",
                 "unmarked%", "marked%", "titles%", "details%", "steps%", "stepwords%",
                 "s/picture");
    for (const auto& [name, score] : rows)
        std::fprintf(
            stderr, "%-20s %8d %6d %12.1f %8.1f %10.1f %8.1f %7.1f %8.1f %6.1f %10.1f %11.2f\n",
            name.c_str(), score.pictures, score.failed,
            percent(score.ingredientsExact, score.ingredientLines),
            percent(score.amountsExact, score.amounts),
            percent(score.wrongAmountsUnmarked, score.amounts),
            percent(score.linesMarked, score.ingredientLines),
            percent(score.titlesExact, score.pictures), percent(score.detailsExact, score.details),
            percent(score.stepsExact, score.steps), percent(score.stepWordsFound, score.stepWords),
            score.pictures ? score.seconds / score.pictures : 0.0);
}

void registerBenchmarks() {
    const char* folderName = std::getenv(corpusVariable);
    if (!folderName || !*folderName) {
        benchmark::RegisterBenchmark("PictureReading", [](benchmark::State& state) {
            for (auto _ : state)
                state.SkipWithError("CUVO_PICTURE_CORPUS names no corpus: make one with "
                                    "tools/picture-corpus/make-picture-corpus --out DIR, then "
                                    "run with CUVO_PICTURE_CORPUS=DIR");
        })->Iterations(1);
        return;
    }
    const std::filesystem::path folder = folderName;
    std::vector<Truth> corpus;
    std::string error;
    try {
        corpus = loadCorpus(folder);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    for (const std::string_view group : groups) {
        std::vector<Truth> pictures;
        std::ranges::copy_if(corpus, std::back_inserter(pictures),
                             [&](const Truth& truth) { return truth.group == group; });
        const std::string name = "PictureReading/" + std::string(group);
        benchmark::RegisterBenchmark(
            name.c_str(),
            [folder, pictures, error](benchmark::State& state) {
                if (!error.empty() || pictures.empty()) {
                    for (auto _ : state)
                        state.SkipWithError(error.empty() ? "the corpus has no such pictures"
                                                          : error.c_str());
                    return;
                }
                readGroup(state, folder, pictures);
            })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable("kind", byGroup);
    printTable("screenshot typeface", byTypeface);
    printTable("photo orientation", byOrientation);
    return 0;
}
