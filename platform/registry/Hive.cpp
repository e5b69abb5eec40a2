#include "platform/registry/Hive.h"

namespace velloran::registry {

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Hive::isValidPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\')
        return false;
    if (path.find("\\\\") != std::string_view::npos)
        return false;
    for (char c : path)
        if (c == '\0')
            return false;
    return true;
}

bool Hive::keyExists(std::string_view path) const {
    return isValidPath(path) && keys_.count(foldCase(path)) != 0;
}

Status Hive::get(std::string_view path, std::string_view name, Value& out) const {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    auto key = keys_.find(foldCase(path));
    if (key == keys_.end())
        return Status::KeyMissing;
    auto item = key->second.items.find(foldCase(name));
    if (item == key->second.items.end())
        return Status::ValueMissing;
    out = item->second.value;
    return Status::Ok;
}

Status Hive::createKey(std::string_view path) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    // Parents first, so that every stored key has its whole chain.
    std::size_t end = 0;
    while (true) {
        end = path.find('\\', end);
        std::string_view prefix = path.substr(0, end);
        auto folded = foldCase(prefix);
        if (keys_.count(folded) == 0)
            keys_[folded].path = std::string(prefix);
        if (end == std::string_view::npos)
            break;
        ++end;
    }
    return Status::Ok;
}

Status Hive::set(std::string_view path, std::string_view name, Value value) {
    if (name.find('\0') != std::string_view::npos)
        return Status::InvalidArgument;
    if (value.type == ValueType::String && value.text.find('\0') != std::string::npos)
        return Status::InvalidArgument;
    if (Status s = createKey(path); s != Status::Ok)
        return s;
    auto& key = keys_[foldCase(path)];
    auto folded = foldCase(name);
    auto item = key.items.find(folded);
    if (item == key.items.end())
        key.items.emplace(folded, NamedValue{std::string(name), std::move(value)});
    else
        item->second.value = std::move(value);
    return Status::Ok;
}

Status Hive::removeValue(std::string_view path, std::string_view name) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    auto key = keys_.find(foldCase(path));
    if (key == keys_.end())
        return Status::KeyMissing;
    if (key->second.items.erase(foldCase(name)) == 0)
        return Status::ValueMissing;
    return Status::Ok;
}

Status Hive::removeKey(std::string_view path) {
    if (!isValidPath(path))
        return Status::InvalidArgument;
    auto folded = foldCase(path);
    auto key = keys_.find(folded);
    if (key == keys_.end())
        return Status::KeyMissing;
    keys_.erase(key);
    // Everything below the key sorts together from its path plus separator.
    const std::string prefix = folded + '\\';
    auto it = keys_.lower_bound(prefix);
    while (it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0)
        it = keys_.erase(it);
    return Status::Ok;
}

Status Hive::subkeys(std::string_view path, std::vector<std::string>& out) const {
    out.clear();
    if (!isValidPath(path))
        return Status::InvalidArgument;
    auto folded = foldCase(path);
    if (keys_.count(folded) == 0)
        return Status::KeyMissing;
    const std::string prefix = folded + '\\';
    for (const auto& [lower, key] : keys_) {
        if (lower.size() <= prefix.size() || lower.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (lower.find('\\', prefix.size()) != std::string::npos)
            continue;
        out.push_back(key.path.substr(prefix.size()));
    }
    return Status::Ok;
}

Status Hive::values(std::string_view path, std::vector<NamedValue>& out) const {
    out.clear();
    if (!isValidPath(path))
        return Status::InvalidArgument;
    auto key = keys_.find(foldCase(path));
    if (key == keys_.end())
        return Status::KeyMissing;
    for (const auto& [lower, item] : key->second.items)
        out.push_back(item);
    return Status::Ok;
}

std::vector<std::string> Hive::allKeys() const {
    std::vector<std::string> out;
    out.reserve(keys_.size());
    for (const auto& [lower, key] : keys_)
        out.push_back(key.path);
    return out;
}

bool Hive::operator==(const Hive& other) const {
    if (keys_.size() != other.keys_.size())
        return false;
    for (auto a = keys_.begin(), b = other.keys_.begin(); a != keys_.end(); ++a, ++b) {
        if (a->first != b->first || a->second.path != b->second.path)
            return false;
        if (a->second.items.size() != b->second.items.size())
            return false;
        for (auto x = a->second.items.begin(), y = b->second.items.begin();
             x != a->second.items.end(); ++x, ++y)
            if (x->first != y->first || x->second.name != y->second.name ||
                !(x->second.value == y->second.value))
                return false;
    }
    return true;
}

} // namespace velloran::registry
