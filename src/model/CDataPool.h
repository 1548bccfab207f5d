#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The song's store of variable-length bytes: long system-exclusive and meta
// data, names, copyright, measure summaries. Entries are numbered from 1; index
// 0 means none and an entry of length 0 is free. The bytes of the live entries
// fill the store without gaps, in the order they were added.
class CDataPool {
public:
    explicit CDataPool(std::size_t growStep = 4096, std::size_t initialEntries = 256);

    // Index of the new entry; 0 when nothing can be stored (no bytes, or the
    // store would pass 4 GiB).
    uint32_t Add(std::span<const uint8_t> bytes);
    uint32_t Add(std::string_view text);
    // Frees an entry; a free or unknown index changes nothing.
    void Remove(uint32_t index);
    // Frees several entries in one pass over the store (same result as one
    // Remove after the other).
    void RemoveMany(std::span<const uint32_t> indices);

    uint32_t GetLength(uint32_t index) const;
    // Copies min(max, length) bytes (max 0: all) and returns the full length.
    uint32_t GetData(uint32_t index, uint8_t* dest, uint32_t max = 0) const;
    std::span<const uint8_t> View(uint32_t index) const;
    uint8_t GetByte(uint32_t index, uint32_t pos, uint8_t def) const;
    std::string GetString(uint32_t index) const;
    // Releases what `index` names and stores `text` (nothing for an empty text).
    // False when the text could not be stored (index is then 0).
    bool SetString(uint32_t& index, std::string_view text);
    void Clear();
    // Told the bytes of every entry just before Remove/RemoveMany frees it
    // (undo keeps what an edit released). Empty: nobody.
    using RemoveHook = std::function<void(uint32_t index, std::span<const uint8_t> bytes)>;
    void SetRemoveHook(RemoveHook hook) { m_removeHook = std::move(hook); }

    std::size_t GetEntryCount() const { return m_entries.size(); }
    std::size_t GetStoreSize() const { return m_store.size(); }
    std::size_t GetLiveCount() const;

private:
    struct Entry {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    bool Valid(uint32_t index) const {
        return index != 0 && index <= m_entries.size() && m_entries[index - 1].length != 0;
    }
    void ResetFreeList();

    std::size_t m_growStep;
    std::size_t m_initialEntries;
    std::vector<Entry> m_entries; // entry i is m_entries[i - 1]
    std::vector<uint8_t> m_store;
    RemoveHook m_removeHook;
    // Free indices, smallest first: Add takes the first free entry.
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> m_free;
};
