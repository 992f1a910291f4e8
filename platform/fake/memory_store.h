// An in-memory store for tests; it can also be made unusable to test the silent defaults.
#pragma once

#include <map>
#include <string>

#include "platform/store.h"

namespace platform::fake {

class MemoryStore : public Store {
public:
    bool createKey(std::string_view keyPath) override;
    std::optional<StoredValue> read(std::string_view keyPath, std::string_view name) override;
    bool write(std::string_view keyPath, std::string_view name, const StoredValue& value) override;

    // While unusable, createKey and write fail and read finds nothing.
    void setUsable(bool usable) { usable_ = usable; }
    std::size_t valueCount() const { return values_.size(); }

private:
    std::map<std::pair<std::string, std::string>, StoredValue> values_;
    std::map<std::string, bool> keys_;
    bool usable_ = true;
};

}  // namespace platform::fake
