#include "cuvo/platform/HtmlDocument.h"

#include "cuvo/platform/Text.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gumbo.h>

namespace cuvo::platform::HtmlDocument {

namespace {

// The parser's own limits are none: its tree builder looks through the whole stack of open
// elements for many tokens, and through all of a tag's attributes for each new one, so a page of
// nested elements or of one tag with many attributes costs quadratic time, and it frees its tree
// by recursion as deep as the tree. So every byte it allocates comes from a watch: an arena freed
// at once, which looks at each node and attribute the parser makes and, when one passes a limit,
// jumps out of the parser and notes where the page is to be cut.

constexpr std::size_t blockSize = 256 * 1024;
constexpr std::size_t alignment = alignof(std::max_align_t);
// A page may take this much memory, and this much more for each byte of it.
constexpr std::size_t baseMemory = 64 * 1024 * 1024;
constexpr std::size_t memoryPerByte = 32;
constexpr std::size_t largestMemory = 512 * 1024 * 1024;
// Each cut is earlier than the last; a page is not read more often than this.
constexpr int maximumReadings = 4;
// Nodes that the parser made but has not placed in the tree yet: a few at a time.
constexpr std::size_t maximumPendingNodes = 16;

// Memory handed out from large blocks and freed together. Never throws: the parser is C.
class Arena {
public:
    explicit Arena(std::size_t budget) : budget_(budget) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        while (blocks_) {
            Block* next = blocks_->next;
            std::free(blocks_);
            blocks_ = next;
        }
    }

    // Nothing when the budget is spent or the system has no memory left.
    void* allocate(std::size_t size) {
        size = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
        if (size > static_cast<std::size_t>(end_ - cursor_)) {
            // A large request gets a block of its own; the current block stays in use.
            const bool own = size > blockSize / 4;
            char* block = newBlock(own ? size : blockSize);
            if (!block)
                return nullptr;
            if (own)
                return block;
            cursor_ = block;
            end_ = block + blockSize;
        }
        void* result = cursor_;
        cursor_ += size;
        return result;
    }

private:
    struct alignas(alignment) Block {
        Block* next;
    };

    char* newBlock(std::size_t size) {
        if (size > budget_ - std::min(budget_, used_))
            return nullptr;
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block)
            return nullptr;
        used_ += size;
        block->next = blocks_;
        blocks_ = block;
        return reinterpret_cast<char*>(block + 1);
    }

    std::size_t budget_;
    std::size_t used_ = 0;
    Block* blocks_ = nullptr;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
};

// Where the node's own markup ends: its start tag, or its text.
std::size_t endOffset(const GumboNode& node) {
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return std::size_t{node.v.element.start_pos.offset} + node.v.element.original_tag.length;
    case GUMBO_NODE_DOCUMENT:
        return 0;
    default:
        return std::size_t{node.v.text.start_pos.offset} + node.v.text.original_text.length;
    }
}

unsigned startOffset(const GumboNode& node) {
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return node.v.element.start_pos.offset;
    case GUMBO_NODE_DOCUMENT:
        return 0;
    default:
        return node.v.text.start_pos.offset;
    }
}

// The node's depth below the document, counted up to just past `maximumDepth`.
int depthOf(const GumboNode& node) {
    int depth = 0;
    for (const GumboNode* up = node.parent; up && depth <= maximumDepth; up = up->parent)
        ++depth;
    return depth;
}

class Watch {
public:
    explicit Watch(std::size_t inputSize)
        : arena_(std::min(largestMemory, baseMemory + memoryPerByte * inputSize)) {}

    // Where the page is to be cut, once the watch has stopped the parser.
    std::size_t cut() const { return cut_; }

    // The parser's allocator: the arena's memory, after a look at what the parser has made
    // since the last call. Jumps out of the parser when a limit is passed.
    static void* allocate(void* userdata, std::size_t size) {
        auto& watch = *static_cast<Watch*>(userdata);
        void* memory = watch.inspect() ? watch.arena_.allocate(size) : nullptr;
        if (!memory) {
            if (!watch.stopped_)
                watch.stop(watch.insertedEnd_);
            std::longjmp(watch.escape_, 1);
        }
        watch.last_ = memory;
        watch.lastSize_ = size;
        return memory;
    }

    static void deallocate(void*, void*) {}

    // Runs the parser; nothing when the watch stopped it. No object with a destructor may live
    // in this frame, which the jump out of the parser skips.
    GumboOutput* run(const GumboOptions& options, std::string_view input) {
        if (setjmp(escape_) != 0)
            return nullptr;
        return gumbo_parse_with_options(&options, input.data(), input.size());
    }

private:
    // Looks at the allocation before this one, now that the parser has filled it, and at the
    // nodes placed since. False when a limit is passed.
    bool inspect() {
        if (lastSize_ == sizeof(GumboNode))
            noteNode(*static_cast<const GumboNode*>(last_));
        else if (lastSize_ == sizeof(GumboAttribute))
            ++attributes_; // or a text of the same size: counted too, on the safe side
        last_ = nullptr;
        lastSize_ = 0;
        for (std::size_t i = 0; i < pendingCount_;) {
            const GumboNode& node = *pending_[i];
            if (!node.parent) {
                ++i;
                continue;
            }
            insertedEnd_ = endOffset(node);
            if (depthOf(node) > maximumDepth) {
                stop(startOffset(node));
                return false;
            }
            pending_[i] = pending_[--pendingCount_];
        }
        if (attributes_ > maximumAttributes) {
            stop(insertedEnd_);
            return false;
        }
        return true;
    }

    // A block of a node's size is a new node when it reads as one: a known type, not yet placed
    // (a text or a list of pointers of that size never has eight zero bytes there).
    void noteNode(const GumboNode& node) {
        // The type is read as bytes: in a block that is no node they may name no type.
        std::uint32_t type = 0;
        static_assert(sizeof(GumboNodeType) == sizeof type);
        std::memcpy(&type, reinterpret_cast<const char*>(&node) + offsetof(GumboNode, type),
                    sizeof type);
        if (type > GUMBO_NODE_TEMPLATE || node.parent != nullptr ||
            node.index_within_parent != static_cast<std::size_t>(-1))
            return;
        attributes_ = 0;
        if (type == GUMBO_NODE_DOCUMENT)
            return;
        if (pendingCount_ == maximumPendingNodes)
            pending_[0] = pending_[--pendingCount_];
        pending_[pendingCount_++] = &node;
    }

    void stop(std::size_t offset) {
        stopped_ = true;
        cut_ = offset;
    }

    Arena arena_;
    std::jmp_buf escape_{};
    const void* last_ = nullptr;
    std::size_t lastSize_ = 0;
    const GumboNode* pending_[maximumPendingNodes] = {};
    std::size_t pendingCount_ = 0;
    std::size_t attributes_ = 0;  // attributes made since the last node
    std::size_t insertedEnd_ = 0; // where the markup of the node placed last ends
    bool stopped_ = false;
    std::size_t cut_ = 0;
};

std::string elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    if (piece.data && piece.length >= 2)
        gumbo_tag_from_original_text(&piece);
    std::string name = Text::asciiLowercased(std::string_view(piece.data, piece.length));
    return name.empty() ? std::string("unknown") : name;
}

Node element(const GumboElement& source) {
    Node node;
    node.name = elementName(source);
    node.attributes.reserve(source.attributes.length);
    for (unsigned i = 0; i < source.attributes.length; ++i) {
        const auto& attribute = *static_cast<const GumboAttribute*>(source.attributes.data[i]);
        node.attributes.emplace_back(Text::asciiLowercased(attribute.name), attribute.value);
    }
    return node;
}

const GumboVector* childrenOf(const GumboNode& node) {
    switch (node.type) {
    case GUMBO_NODE_DOCUMENT:
        return &node.v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node.v.element.children;
    default:
        return nullptr;
    }
}

// The parser's tree below `source` as the children of `root`, without recursion. Elements deeper
// than `maximumDepth` (the parser may move a few below it) go flat into the deepest one.
void copyChildren(const GumboNode& source, Node& root) {
    struct Frame {
        const GumboVector* children;
        unsigned next;
        Node* target;
        int depth;
    };
    std::vector<Frame> stack{{childrenOf(source), 0, &root, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.children || frame.next >= frame.children->length) {
            stack.pop_back();
            continue;
        }
        const auto& child = *static_cast<const GumboNode*>(frame.children->data[frame.next++]);
        Node& target = *frame.target;
        const int depth = frame.depth;
        switch (child.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            if (!target.children.empty() && target.children.back().isText()) {
                target.children.back().text += child.v.text.text;
            } else {
                Node text;
                text.text = child.v.text.text;
                target.children.push_back(std::move(text));
            }
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            target.children.push_back(element(child.v.element));
            if (depth < maximumDepth)
                stack.push_back({childrenOf(child), 0, &target.children.back(), depth + 1});
            else
                stack.push_back({childrenOf(child), 0, &target, depth});
            break;
        default:
            break; // comments
        }
    }
}

// The tree that the parser makes of `input`: a document, or with a `context` element a
// fragment. Read again up to where the watch cut it, while it cuts.
Node read(std::string_view input, GumboTag context) {
    const bool fragment = context != GUMBO_TAG_LAST;
    Node root;
    root.name = fragment ? "#fragment" : "#document";
    input = input.substr(0, maximumInputSize);
    for (int reading = 0; reading < maximumReadings; ++reading) {
        Watch watch(input.size());
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &Watch::allocate;
        options.deallocator = &Watch::deallocate;
        options.userdata = &watch;
        options.max_errors = 0; // each error would keep a copy of the stack of open elements
        options.fragment_context = context;
        if (const GumboOutput* output = watch.run(options, input)) {
            // A fragment's nodes are the children of the html element that holds it.
            copyChildren(fragment ? *output->root : *output->document, root);
            return root;
        }
        if (watch.cut() >= input.size())
            break;
        input = input.substr(0, watch.cut());
    }
    return root;
}

void appendText(const Node& node, std::string& text) {
    if (node.isText())
        text += node.text;
    for (const auto& child : node.children)
        appendText(child, text);
}

} // namespace

const std::string* Node::attribute(std::string_view key) const {
    for (const auto& [name, value] : attributes)
        if (name == key)
            return &value;
    return nullptr;
}

Node parse(std::string_view html) {
    return read(html, GUMBO_TAG_LAST);
}

Node parseFragment(std::string_view html) {
    return read(html, GUMBO_TAG_BODY);
}

std::string decodeReferences(std::string_view text) {
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    // A text area's content is text with references: markup in it stays as written.
    std::string decoded;
    appendText(read(text, GUMBO_TAG_TEXTAREA), decoded);
    return decoded;
}

std::vector<std::string> tokens(std::string_view value) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find_first_of(" \t\n\r\f", start);
        if (end == std::string_view::npos)
            end = value.size();
        if (end > start)
            result.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace cuvo::platform::HtmlDocument
