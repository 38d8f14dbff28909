/*
 * Stands in for one shared item: a file path, raw bytes, a URL, a property list, or a preset
 * failure. Each factory records the kind, the single type it declares, and its payload in text_,
 * url_ or item_. Loads check the requested identifier against the declared types and then hand the
 * work to answer. answer runs the work on a detached thread when ownThread_ is set, and otherwise
 * inside the call. Either way, each load calls its completion once, with a value or an error.
 */
#include "cuvo/share/ItemProvider.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace cuvo::share {

namespace {

// Reads the whole file as bytes. Failing to open it and stream read errors both become
// runtime_error messages naming the path.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("The file “" + path + "” couldn’t be opened.");
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("The file “" + path + "” couldn’t be read.");
    return std::move(out).str();
}

// An identifier that UTType does not know gives false, so a load of it answers with notAvailable.
bool conformsToAny(const std::vector<platform::UTType>& types, const std::string& identifier) {
    auto wanted = platform::UTType::withIdentifier(identifier);
    if (!wanted)
        return false;
    for (const auto& type : types)
        if (type.conforms(*wanted))
            return true;
    return false;
}

std::exception_ptr notAvailable() {
    return std::make_exception_ptr(
        std::runtime_error("The item isn’t available as the requested type."));
}

} // namespace

ItemProvider ItemProvider::file(std::string path, platform::UTType type) {
    ItemProvider provider(Kind::file, {std::move(type)});
    provider.text_ = std::move(path);
    return provider;
}

ItemProvider ItemProvider::data(std::string bytes, platform::UTType type) {
    ItemProvider provider(Kind::data, {std::move(type)});
    provider.text_ = std::move(bytes);
    return provider;
}

ItemProvider ItemProvider::url(platform::Url url) {
    ItemProvider provider(Kind::url, {platform::UTType::url});
    provider.url_ = std::move(url);
    return provider;
}

ItemProvider ItemProvider::propertyList(PropertyList item) {
    ItemProvider provider(Kind::propertyList, {platform::UTType::propertyList});
    provider.item_ = std::make_shared<const PropertyList>(std::move(item));
    return provider;
}

// Wraps the page's address and HTML as the results of a page script, under
// javaScriptPreprocessingResultsKey, and shares them as a property list.
ItemProvider ItemProvider::pageScriptResults(const std::string& url, const std::string& html) {
    platform::JsonObject results{{"url", platform::JsonValue(url)},
                                 {"html", platform::JsonValue(html)}};
    platform::JsonObject item{
        {javaScriptPreprocessingResultsKey, platform::JsonValue(std::move(results))}};
    return propertyList(platform::JsonValue(std::move(item)));
}

// Declares `type` but answers every load that passes the type check with `message` as its error.
// text_ holds that message here.
ItemProvider ItemProvider::failing(platform::UTType type, std::string message) {
    ItemProvider provider(Kind::failing, {std::move(type)});
    provider.text_ = std::move(message);
    return provider;
}

bool ItemProvider::hasItemConformingTo(const std::string& typeIdentifier) const {
    return conformsToAny(types_, typeIdentifier);
}

// With ownThread_, the completion comes later on its own thread. Otherwise it has already run by
// the time the load method returns.
void ItemProvider::answer(std::function<void()> work) const {
    if (ownThread_)
        std::thread(std::move(work)).detach();
    else
        work();
}

void ItemProvider::loadDataRepresentation(const std::string& typeIdentifier,
                                          DataCompletion completion) const {
    if (!hasItemConformingTo(typeIdentifier)) {
        answer([completion = std::move(completion)] { completion(std::nullopt, notAvailable()); });
        return;
    }
    // The provider is copied into the work so that a provider answering on its own thread does
    // not depend on the caller's copy staying alive.
    answer([self = *this, completion = std::move(completion)] {
        // text_ means the path, the bytes or the error message, depending on the kind.
        switch (self.kind_) {
        case Kind::file: {
            std::optional<std::string> bytes;
            std::exception_ptr error;
            // A read error goes to the completion as an exception_ptr rather than being thrown, so
            // the completion still runs once.
            try {
                bytes = readFile(self.text_);
            } catch (...) {
                error = std::current_exception();
            }
            completion(std::move(bytes), error);
            return;
        }
        case Kind::data:
            completion(self.text_, nullptr);
            return;
        case Kind::url:
            completion(self.url_ ? std::optional<std::string>(self.url_->absoluteString())
                                 : std::nullopt,
                       nullptr);
            return;
        case Kind::propertyList:
            // A property list answers with its JSON text.
            completion(platform::Json::write(*self.item_), nullptr);
            return;
        case Kind::failing:
            completion(std::nullopt, std::make_exception_ptr(std::runtime_error(self.text_)));
            return;
        }
    });
}

void ItemProvider::loadItem(const std::string& typeIdentifier, ItemCompletion completion) const {
    if (!hasItemConformingTo(typeIdentifier)) {
        answer([completion = std::move(completion)] { completion(std::nullopt, notAvailable()); });
        return;
    }
    answer([self = *this, completion = std::move(completion)] {
        // Only property lists and URLs have an item. Files and bytes may conform to the type but
        // are refused here.
        switch (self.kind_) {
        case Kind::propertyList:
            completion(*self.item_, nullptr);
            return;
        case Kind::url:
            // A URL answers as a property list holding its absolute text.
            completion(PropertyList(self.url_->absoluteString()), nullptr);
            return;
        case Kind::failing:
            completion(std::nullopt, std::make_exception_ptr(std::runtime_error(self.text_)));
            return;
        case Kind::file:
        case Kind::data:
            completion(std::nullopt, notAvailable());
            return;
        }
    });
}

void ItemProvider::loadURL(URLCompletion completion) const {
    // No type check is made here. Only the url kind yields a URL, and a failing provider gives its
    // own message whatever type it declares.
    answer([self = *this, completion = std::move(completion)] {
        if (self.kind_ == Kind::url) {
            completion(self.url_, nullptr);
        } else if (self.kind_ == Kind::failing) {
            completion(std::nullopt, std::make_exception_ptr(std::runtime_error(self.text_)));
        } else {
            completion(std::nullopt, notAvailable());
        }
    });
}

} // namespace cuvo::share
