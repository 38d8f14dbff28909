#include "PreviewText.h"

#include <QCoreApplication>
#include <QString>

using namespace cuvo;

namespace {

// The sheet's own texts, looked up as the window looks them up.
std::string text(const char* key) {
    return QCoreApplication::translate("ShareImportView", key).toStdString();
}

std::string counted(const char* key, std::size_t count) {
    return QCoreApplication::translate("ShareImportView", key)
        .replace(QStringLiteral("%lld"), QString::number(qulonglong(count)))
        .toStdString();
}

} // namespace

namespace PreviewText {

std::string content(const share::ShareImportModel::Phase& phase) {
    std::string out;
    if (std::holds_alternative<share::ShareImportModel::Loading>(phase))
        return text("Finding the recipe…") + "\n";
    if (const auto* failed = std::get_if<share::ShareImportModel::Failed>(&phase))
        return text("Couldn’t Import") + "\n" + failed->message + "\n";
    if (std::holds_alternative<share::ShareImportModel::Saved>(phase))
        return text("Saved to Cuvo") + "\n";
    if (std::holds_alternative<share::ShareImportModel::Saving>(phase))
        return text("Saving to Cuvo…") + "\n";

    const auto& ready = std::get<share::ShareImportModel::Ready>(phase);
    const auto& draft = ready.draft;
    if (ready.handoffError)
        out += "! " + *ready.handoffError + "\n\n";
    if (draft.imageData)
        out += "[" + text("Photo") + "]\n";
    out += draft.title + "\n";
    if (!draft.publisher.empty())
        out += draft.publisher + (draft.author.empty() ? "" : " • " + draft.author) + "\n";
    out += counted("%lld ingredients", draft.ingredients.size()) + "   " +
           counted("%lld steps", draft.steps.size()) + "\n";
    if (!draft.sourceURL)
        out += text("Read from your file. You can check it in Cuvo before saving.") + "\n";
    else if (!draft.isComplete())
        out += text("This page doesn’t include a complete recipe. You can fill in the rest in "
                    "Cuvo.") +
               "\n";
    if (ready.notice)
        out += *ready.notice + "\n";
    if (!draft.summary.empty())
        out += "\n" + draft.summary + "\n";
    return out;
}

} // namespace PreviewText
