#pragma once

// One shared item's payload as the sheet receives it: a file, a web address, or the results of the
// browser extension's page script. A provider answers each load exactly once, possibly with
// nothing, and may answer on a thread of its own choosing.

#include "cuvo/platform/Json.h"
#include "cuvo/platform/UTType.h"
#include "cuvo/platform/Url.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cuvo::share {

class ItemProvider {
public:
    // The key under which a property-list item holds the page script's results dictionary.
    static constexpr const char* javaScriptPreprocessingResultsKey =
        "javaScriptPreprocessingResults";

    // A property-list item: dictionaries, arrays, texts and numbers.
    using PropertyList = platform::JsonValue;

    using DataCompletion =
        std::function<void(std::optional<std::string> data, std::exception_ptr error)>;
    using ItemCompletion =
        std::function<void(std::optional<PropertyList> item, std::exception_ptr error)>;
    using URLCompletion =
        std::function<void(std::optional<platform::Url> url, std::exception_ptr error)>;

    // A file on disk of the given type; its bytes are read when they are asked for.
    static ItemProvider file(std::string path, platform::UTType type);
    // Bytes in memory of the given type.
    static ItemProvider data(std::string bytes, platform::UTType type);
    // A URL object (any scheme).
    static ItemProvider url(platform::Url url);
    // A property-list item, as the host delivers page-script results.
    static ItemProvider propertyList(PropertyList item);
    // The page script's results ("url" and "html") wrapped as the host wraps them.
    static ItemProvider pageScriptResults(const std::string& url, const std::string& html);
    // A provider whose every load fails (a host-side error), for items that cannot be read.
    static ItemProvider failing(platform::UTType type, std::string message);

    // The types registered for this item, most specific first.
    const std::vector<platform::UTType>& registeredTypes() const { return types_; }

    // Whether an item of one of the registered types conforms to the type with this identifier.
    bool hasItemConformingTo(const std::string& typeIdentifier) const;

    // The bytes of the item as the type with this identifier.
    void loadDataRepresentation(const std::string& typeIdentifier, DataCompletion completion) const;
    // The item itself as the type with this identifier (property lists).
    void loadItem(const std::string& typeIdentifier, ItemCompletion completion) const;
    // The item as a URL object.
    void loadURL(URLCompletion completion) const;

    // Runs loads on a separate thread, as a host does; the default answers on the caller's thread.
    ItemProvider& answeringOnOwnThread(bool on = true) {
        ownThread_ = on;
        return *this;
    }

private:
    enum class Kind { file, data, url, propertyList, failing };
    ItemProvider(Kind kind, std::vector<platform::UTType> types)
        : kind_(kind), types_(std::move(types)) {}
    void answer(std::function<void()> work) const;

    Kind kind_;
    std::vector<platform::UTType> types_;
    std::string text_; // file path, bytes or failure message
    std::optional<platform::Url> url_;
    std::shared_ptr<const PropertyList> item_;
    bool ownThread_ = false;
};

} // namespace cuvo::share
