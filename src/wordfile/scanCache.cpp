/*
 * Builds the scanner's word table and its raw-token cache. WordTable::add appends to a deque,
 * which leaves earlier entries where they are, and indexes each new entry by its text.
 * RawCache::insert keeps the slot array at most half full, growing before it places an entry.
 * place probes linearly from the hash, and grow reuses the hashes saved beside the slots.
 */
#include "wordfile/scanCache.h"

namespace kc {

uint32_t WordTable::add(std::string_view text, uint64_t seed, TokenVisitor& visitor) {
  const auto id = static_cast<uint32_t>(words_.size());
  Word& w = words_.emplace_back();
  w.text.assign(text);
  w.rank = hashBytes(text, seed);
  index_.emplace(w.text, id);
  bytes_ += text.size() + 128;  // the word, its index node and bucket
  visitor.wordAdded(w);
  return id;
}

void WordTable::clear() {
  std::unordered_map<std::string_view, uint32_t>().swap(index_);
  std::deque<Word>().swap(words_);
  bytes_ = 0;
}

const RawCache::Slot* RawCache::insert(const RawKey& key, const std::vector<Word*>& ids,
                                       bool unmatched) {
  if (ids.size() > UINT16_MAX) return nullptr;
  // This keeps the table at most half full, so probing always finds an empty slot. With 1024
  // slots, entry 512 gives 512*2=1024 and fits, while entry 513 doubles the table.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  Slot s;
  s.k0 = key.k0;
  s.k1 = key.k1;
  s.length = static_cast<uint32_t>(key.text.size());
  // Keys of up to 16 bytes are held whole in k0, k1 and length. Longer keys append their full
  // text, and find compares from byte 16 onward.
  if (key.text.size() > 16) {
    s.keyOffset = static_cast<uint32_t>(keys_.size());
    keys_.append(key.text);
  }
  s.idsOffset = static_cast<uint32_t>(ids_.size());
  s.idsCount = static_cast<uint16_t>(ids.size());
  s.unmatched = unmatched ? 1 : 0;
  s.used = 1;
  ids_.insert(ids_.end(), ids.begin(), ids.end());
  ++used_;
  return &place(s, key.hash);
}

void RawCache::clear() {
  // This goes back to 1024 slots. The size stays a power of two, so mask_ can stand in for a
  // modulo.
  std::vector<Slot>(size_t{1} << 10).swap(slots_);
  std::vector<uint64_t>(slots_.size()).swap(hashes_);
  mask_ = slots_.size() - 1;
  used_ = 0;
  std::string().swap(keys_);
  std::vector<Word*>().swap(ids_);
}

RawCache::Slot& RawCache::place(const Slot& s, uint64_t hash) {
  size_t i = hash & mask_;
  while (slots_[i].used != 0) i = (i + 1) & mask_;
  slots_[i] = s;
  hashes_[i] = hash;
  return slots_[i];
}

void RawCache::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  std::vector<uint64_t> oldHashes(old.size());
  old.swap(slots_);
  oldHashes.swap(hashes_);
  mask_ = slots_.size() - 1;
  // Entries are re-placed from their saved hashes without touching the key text.
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i].used != 0) place(old[i], oldHashes[i]);
}

}  // namespace kc
