/*
 * Stores variable-length byte entries back to back in one vector. m_entries holds an offset and
 * length for each 1-based index, and m_free is a min-heap of free indices. Add appends the bytes
 * at the end and takes the smallest free index or a new one. Remove and RemoveMany erase the bytes
 * and move later offsets down so the store stays gapless, calling the remove hook before the bytes
 * go. Clear returns the pool to its initial number of free entries and an empty store.
 */
#include "model/CDataPool.h"

#include <algorithm>
#include <cstring>
#include <limits>

CDataPool::CDataPool(std::size_t growStep, std::size_t initialEntries)
    : m_growStep(growStep == 0 ? 1 : growStep), m_initialEntries(initialEntries) {
    m_entries.resize(m_initialEntries);
    ResetFreeList();
}

void CDataPool::ResetFreeList() {
    // Every entry of length 0 goes back on the free heap as its 1-based index. After construction
    // or Clear, all 256 default entries are free, so the first Add returns 1.
    std::vector<uint32_t> all;
    all.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].length == 0)
            all.push_back(static_cast<uint32_t>(i + 1));
    // The heap is built from the vector with greater<>, which makes the smallest index the top.
    m_free = decltype(m_free)(std::greater<>(), std::move(all));
}

uint32_t CDataPool::Add(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return 0;
    const std::size_t offset = m_store.size();
    // Offsets and lengths are stored as uint32_t, so offset plus size must fit. Writing the test
    // as a subtraction keeps the sum itself from overflowing.
    if (bytes.size() > std::numeric_limits<uint32_t>::max() - offset)
        return 0;
    // With no free entry, the new index would be the entry count plus 1, which must still fit in
    // uint32_t.
    if (m_free.empty() && m_entries.size() >= std::numeric_limits<uint32_t>::max())
        return 0;
    const std::size_t needed = offset + bytes.size();
    if (needed > m_store.capacity()) {
        // Grow geometrically (a fixed step makes big stores quadratic), in
        // multiples of the growth step.
        std::size_t cap = std::max(needed, m_store.capacity() + m_store.capacity() / 2);
        // For example, with capacity 10000, needed 10100 and step 4096: max(10100, 15000) is
        // 15000, which rounds up to 16384.
        cap = (cap + m_growStep - 1) / m_growStep * m_growStep;
        m_store.reserve(cap);
    }
    m_store.insert(m_store.end(), bytes.begin(), bytes.end());
    uint32_t index;
    if (m_free.empty()) {
        m_entries.push_back({});
        // Because indices are 1-based, the new entry's index equals the new size.
        index = static_cast<uint32_t>(m_entries.size());
    } else {
        index = m_free.top();
        m_free.pop();
    }
    // For example, with 100 bytes stored, adding 20 bytes records offset 100 and length 20.
    m_entries[index - 1] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes.size())};
    return index;
}

uint32_t CDataPool::Add(std::string_view text) {
    return Add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void CDataPool::Remove(uint32_t index) {
    if (!Valid(index))
        return;
    const Entry e = m_entries[index - 1];
    // The hook sees the bytes before the erase below moves or drops them.
    if (m_removeHook)
        m_removeHook(index, View(index));
    m_store.erase(m_store.begin() + e.offset, m_store.begin() + e.offset + e.length);
    // Keeps the store gapless; for example, removing 5 bytes at offset 10 moves an entry at offset
    // 30 to offset 25.
    for (auto& other : m_entries)
        if (other.length != 0 && other.offset > e.offset)
            other.offset -= e.length;
    m_entries[index - 1] = {};
    m_free.push(index);
}

void CDataPool::RemoveMany(std::span<const uint32_t> indices) {
    // A single index takes the plain Remove path.
    if (indices.size() == 1) {
        Remove(indices[0]);
        return;
    }
    // Removed ranges in store order.
    std::vector<Entry> gone;
    gone.reserve(indices.size());
    for (uint32_t index : indices) {
        // Invalid indices are skipped. A duplicate index is already cleared by its first
        // occurrence, so it is skipped too and counted once.
        if (!Valid(index))
            continue;
        if (m_removeHook)
            m_removeHook(index, View(index));
        gone.push_back(m_entries[index - 1]);
        // Clearing the entry here also keeps the offset pass below from touching it.
        m_entries[index - 1] = {};
        m_free.push(index);
    }
    if (gone.empty())
        return;
    std::sort(gone.begin(), gone.end(),
              [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    // Compact the store, moving each kept stretch down once.
    std::size_t write = gone.front().offset;
    // Bytes before the first removed range stay in place. For example, removing [10,15) and
    // [30,34) from 50 bytes moves 15..30 to 10 (write becomes 25), then 34..50 to 25 (write
    // becomes 41), a loss of 9 bytes.
    for (std::size_t i = 0; i < gone.size(); ++i) {
        const std::size_t from = gone[i].offset + gone[i].length;
        const std::size_t to = i + 1 < gone.size() ? gone[i + 1].offset : m_store.size();
        if (to > from)
            std::memmove(m_store.data() + write, m_store.data() + from, to - from);
        write += to - from;
    }
    m_store.resize(write);
    // Each live entry moves down by the bytes removed before it.
    std::vector<uint64_t> removedBefore(gone.size() + 1, 0);
    // removedBefore[k] is the total length of the first k removed ranges; in the example above it
    // is 0, 5, 9.
    for (std::size_t i = 0; i < gone.size(); ++i)
        removedBefore[i + 1] = removedBefore[i] + gone[i].length;
    for (auto& e : m_entries) {
        if (e.length == 0)
            continue;
        // Live entries never share an offset with a removed range, so upper_bound counts exactly
        // the ranges before the entry; in the example, an entry at 40 moves to 31.
        const auto it =
            std::upper_bound(gone.begin(), gone.end(), e.offset,
                             [](uint32_t off, const Entry& g) { return off < g.offset; });
        e.offset -=
            static_cast<uint32_t>(removedBefore[static_cast<std::size_t>(it - gone.begin())]);
    }
}

uint32_t CDataPool::GetLength(uint32_t index) const {
    return Valid(index) ? m_entries[index - 1].length : 0;
}

uint32_t CDataPool::GetData(uint32_t index, uint8_t* dest, uint32_t max) const {
    if (!Valid(index))
        return 0;
    const Entry& e = m_entries[index - 1];
    if (dest) {
        // max 0 copies the whole entry; a null dest copies nothing and only returns the length.
        const uint32_t n = (max == 0) ? e.length : std::min(max, e.length);
        std::memcpy(dest, m_store.data() + e.offset, n);
    }
    return e.length;
}

std::span<const uint8_t> CDataPool::View(uint32_t index) const {
    if (!Valid(index))
        return {};
    const Entry& e = m_entries[index - 1];
    // The span points into m_store, so it is invalidated by any later Add that reallocates and by
    // any removal that moves bytes.
    return {m_store.data() + e.offset, e.length};
}

uint8_t CDataPool::GetByte(uint32_t index, uint32_t pos, uint8_t def) const {
    // A position past the entry's end returns def, just like an invalid index.
    if (!Valid(index) || pos >= m_entries[index - 1].length)
        return def;
    return m_store[m_entries[index - 1].offset + pos];
}

std::string CDataPool::GetString(uint32_t index) const {
    const auto v = View(index);
    return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

bool CDataPool::SetString(uint32_t& index, std::string_view text) {
    // Remove ignores 0 and freed indices, so an unset index can be passed in.
    Remove(index);
    index = 0;
    if (text.empty())
        return true;
    index = Add(text);
    // On failure the index is 0, and the old text has already been released.
    return index != 0;
}

void CDataPool::Clear() {
    m_store.clear();
    // shrink_to_fit gives the store's memory back. The entries are reset to the initial count, all
    // free, so indices restart at 1.
    m_store.shrink_to_fit();
    m_entries.assign(m_initialEntries, Entry{});
    ResetFreeList();
}

std::size_t CDataPool::GetLiveCount() const {
    // Counts only entries with a nonzero length, since length 0 marks a free entry.
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                  [](const Entry& e) { return e.length != 0; }));
}
