#include "platform/registry/Hive.h"

namespace velloran::registry {

struct Hive::Key {
    std::string name;                                    // as created; empty for the root
    std::map<std::string, std::unique_ptr<Key>> subkeys; // by lower-case name
    std::map<std::string, NamedValue> items;             // by lower-case name

    std::unique_ptr<Key> clone() const {
        auto copy = std::make_unique<Key>();
        copy->name = name;
        copy->items = items;
        for (const auto& [lower, sub] : subkeys)
            copy->subkeys.emplace(lower, sub->clone());
        return copy;
    }
    bool sameAs(const Key& other) const {
        if (name != other.name || items.size() != other.items.size() ||
            subkeys.size() != other.subkeys.size())
            return false;
        for (auto x = items.begin(), y = other.items.begin(); x != items.end(); ++x, ++y)
            if (x->first != y->first || x->second.name != y->second.name ||
                !(x->second.value == y->second.value))
                return false;
        for (auto a = subkeys.begin(), b = other.subkeys.begin(); a != subkeys.end(); ++a, ++b)
            if (a->first != b->first || !a->second->sameAs(*b->second))
                return false;
        return true;
    }
};

namespace {

// Calls `step` with each component of a path that isValidPath accepted.
template <class Step> bool eachComponent(std::string_view path, Step step) {
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        if (!step(path.substr(start, end == std::string_view::npos ? end : end - start)))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

std::vector<Hive::NamedValue> valuesOf(const std::map<std::string, Hive::NamedValue>& items) {
    std::vector<Hive::NamedValue> out;
    out.reserve(items.size());
    for (const auto& [lower, item] : items)
        out.push_back(item);
    return out;
}

} // namespace

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Hive::Hive() : root_(std::make_unique<Key>()) {}
Hive::Hive(const Hive& other) : root_(other.root_->clone()) {}
Hive& Hive::operator=(const Hive& other) {
    if (this != &other)
        root_ = other.root_->clone();
    return *this;
}
Hive::Hive(Hive&& other) noexcept : root_(std::move(other.root_)) {
    other.root_ = std::make_unique<Key>();
}
Hive& Hive::operator=(Hive&& other) noexcept {
    std::swap(root_, other.root_);
    return *this;
}
Hive::~Hive() = default;

bool Hive::isValidPath(std::string_view path) {
    if (path.empty() || path.size() > kMaxDepth * (kMaxNameLength + 1))
        return false;
    std::size_t depth = 0;
    return eachComponent(path, [&](std::string_view name) {
        return !name.empty() && name.size() <= kMaxNameLength && ++depth <= kMaxDepth &&
               name.find('\0') == std::string_view::npos;
    });
}

Hive::Key* Hive::find(std::string_view path) const {
    if (!isValidPath(path))
        return nullptr;
    Key* key = root_.get();
    eachComponent(path, [&](std::string_view name) {
        auto it = key->subkeys.find(foldCase(name));
        key = it == key->subkeys.end() ? nullptr : it->second.get();
        return key != nullptr;
    });
    return key;
}

bool Hive::keyExists(std::string_view path) const {
    return find(path) != nullptr;
}

Status Hive::get(std::string_view path, std::string_view name, Value& out) const {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    const Key* key = find(path);
    if (key == nullptr)
        return Status::KeyMissing;
    auto item = key->items.find(foldCase(name));
    if (item == key->items.end())
        return Status::ValueMissing;
    out = item->second.value;
    return Status::Ok;
}

Status Hive::createKey(std::string_view path) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    Key* key = root_.get();
    eachComponent(path, [&](std::string_view name) {
        auto& slot = key->subkeys[foldCase(name)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = std::string(name);
        }
        key = slot.get();
        return true;
    });
    return Status::Ok;
}

Status Hive::set(std::string_view path, std::string_view name, Value value) {
    if (name.find('\0') != std::string_view::npos)
        return Status::InvalidArgument;
    if (value.type == ValueType::String && value.text.find('\0') != std::string::npos)
        return Status::InvalidArgument;
    if (Status s = createKey(path); s != Status::Ok)
        return s;
    Key& key = *find(path);
    auto folded = foldCase(name);
    auto item = key.items.find(folded);
    if (item == key.items.end())
        key.items.emplace(folded, NamedValue{std::string(name), std::move(value)});
    else
        item->second.value = std::move(value);
    return Status::Ok;
}

Status Hive::addValues(std::string_view path, std::vector<NamedValue> values,
                       std::string& duplicate) {
    if (Status s = createKey(path); s != Status::Ok)
        return s;
    Key& key = *find(path);
    for (NamedValue& item : values) {
        if (item.name.find('\0') != std::string::npos ||
            (item.value.type == ValueType::String &&
             item.value.text.find('\0') != std::string::npos))
            return Status::InvalidArgument;
        auto folded = foldCase(item.name);
        if (key.items.count(folded) != 0) {
            duplicate = item.name;
            return Status::InvalidArgument;
        }
        key.items.emplace(std::move(folded), std::move(item));
    }
    return Status::Ok;
}

Status Hive::removeValue(std::string_view path, std::string_view name) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    Key* key = find(path);
    if (key == nullptr)
        return Status::KeyMissing;
    if (key->items.erase(foldCase(name)) == 0)
        return Status::ValueMissing;
    return Status::Ok;
}

Status Hive::removeKey(std::string_view path) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    const std::size_t cut = path.rfind('\\');
    Key* parent = cut == std::string_view::npos ? root_.get() : find(path.substr(0, cut));
    if (parent == nullptr)
        return Status::KeyMissing;
    const std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return parent->subkeys.erase(foldCase(last)) == 0 ? Status::KeyMissing : Status::Ok;
}

Status Hive::subkeys(std::string_view path, std::vector<std::string>& out) const {
    out.clear();
    if (!isValidPath(path))
        return Status::InvalidArgument;
    const Key* key = find(path);
    if (key == nullptr)
        return Status::KeyMissing;
    for (const auto& [lower, sub] : key->subkeys)
        out.push_back(sub->name);
    return Status::Ok;
}

Status Hive::values(std::string_view path, std::vector<NamedValue>& out) const {
    out.clear();
    if (!isValidPath(path))
        return Status::InvalidArgument;
    const Key* key = find(path);
    if (key == nullptr)
        return Status::KeyMissing;
    out = valuesOf(key->items);
    return Status::Ok;
}

void Hive::forEachKey(const std::function<void(std::string_view, const std::vector<NamedValue>&,
                                               bool)>& visit) const {
    // Depth first with an explicit stack: the path grows and shrinks by one name a step.
    struct Frame {
        const Key* key;
        std::map<std::string, std::unique_ptr<Key>>::const_iterator next;
        std::size_t pathLength; // of the path up to and including this key
    };
    std::string path;
    std::vector<Frame> stack{{root_.get(), root_->subkeys.begin(), 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.key->subkeys.end()) {
            stack.pop_back();
            continue;
        }
        const Key& sub = *(top.next++)->second;
        path.resize(top.pathLength);
        if (!path.empty())
            path += '\\';
        path += sub.name;
        visit(path, valuesOf(sub.items), !sub.subkeys.empty());
        stack.push_back({&sub, sub.subkeys.begin(), path.size()});
    }
}

std::vector<std::string> Hive::allKeys() const {
    std::vector<std::string> out;
    forEachKey([&](std::string_view path, const std::vector<NamedValue>&, bool) {
        out.emplace_back(path);
    });
    return out;
}

bool Hive::operator==(const Hive& other) const {
    return root_->sameAs(*other.root_);
}

} // namespace velloran::registry
