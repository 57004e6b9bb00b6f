// Record values: storage of texts, lists and records, and the shared key table.
#include "local_style_library/value.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

// A key's text: its length, then its bytes. Static blocks are never freed.
struct KeyBlock {
  // Kept as 32 bits right before the bytes, so a Key needs just one pointer to reach both its
  // length and its text.
  std::uint32_t size;
  char data[1];
};

// Allocates the header up to `data`, the bytes and one closing zero: the 4-byte key "name" takes 4
// + 4 + 1 = 9 bytes. The caller owns the block. A failed allocation throws std::bad_alloc.
KeyBlock* new_key_block(std::string_view text) {
  void* memory = std::malloc(offsetof(KeyBlock, data) + text.size() + 1);
  if (memory == nullptr) throw std::bad_alloc();
  auto* block = static_cast<KeyBlock*>(memory);
  block->size = static_cast<std::uint32_t>(text.size());
  std::memcpy(block->data, text.data(), text.size());
  block->data[text.size()] = '\0';
  return block;
}

// One static block for each of the system's own key names (SYSTEM_KEYS), by text.
const std::unordered_map<std::string_view, const KeyBlock*>& known_key_blocks() {
  // Built on first use and never destroyed, so keys that point at these blocks stay readable even
  // while other static objects are torn down at exit.
  static const auto* table = [] {
    auto* map = new std::unordered_map<std::string_view, const KeyBlock*>();
    for (std::string_view key : SYSTEM_KEYS) {
      const KeyBlock* block = new_key_block(key);
      // The map's own key views the bytes in the new block, so the lookup text lives as long as
      // the block it leads to.
      map->emplace(std::string_view(block->data, block->size), block);
    }
    return map;
  }();
  return *table;
}

// raw_[1] of a text is its length (0 to 14) when the bytes are inline, otherwise a marker. The
// markers 0xFF and 0xFE lie above INLINE_TEXT_MAX, so a length can't be mistaken for one.
constexpr unsigned char HEAP_TEXT = 0xFF;
// raw_[1] of a list value whose payload is a SharedList::Block; raw_[4..7]
// then hold the position of the item it leaves out (NO_SKIP: none).
constexpr unsigned char SHARED = 0xFE;
constexpr std::uint32_t NO_SKIP = 0xFFFFFFFF;
// Inline bytes start at raw_[2], after the kind and the length, and may run on through the payload
// area to raw_[15].
constexpr std::size_t INLINE_TEXT_MAX = 14;

[[noreturn]] void wrong_kind(const char* wanted) {
  throw std::logic_error(std::string("record value is not ") + wanted);
}

}  // namespace

// ---- Key ----

Key::Key(std::string_view text) {
  const auto& known = known_key_blocks();
  // A system name points at its static block without the OWNED bit, which makes copying and
  // destroying such a key free of allocation. Other names get a private block, and the bit records
  // that this key must free it.
  if (auto it = known.find(text); it != known.end()) {
    bits_ = reinterpret_cast<std::uintptr_t>(it->second);
  } else {
    bits_ = reinterpret_cast<std::uintptr_t>(new_key_block(text)) | OWNED;
  }
}

Key::Key(const Key& other) : bits_(other.bits_) {
  // An owned block has exactly one owner, so the copy needs its own block; sharing the pointer
  // would free it twice. Keys without the OWNED bit are done once the bits are copied.
  if (bits_ & OWNED) bits_ = reinterpret_cast<std::uintptr_t>(new_key_block(other.text())) | OWNED;
}

Key::~Key() {
  if (bits_ & OWNED) std::free(reinterpret_cast<void*>(bits_ & ~OWNED));
}

std::string_view Key::text() const {
  // Zero bits mean a key without a block, which reads as an empty text.
  if (bits_ == 0) return {};
  const auto* block = reinterpret_cast<const KeyBlock*>(bits_ & ~OWNED);
  return {block->data, block->size};
}

// ---- SharedList ----

struct SharedList::Block {
  // Starts at 1 for the SharedList that creates the block. Copies of that SharedList and the
  // values made from it by Value::shared_list each add one.
  std::atomic<std::size_t> references{1};
  List items;
};

SharedList::SharedList(List items) : block_(new Block) { block_->items = std::move(items); }

SharedList::SharedList(const SharedList& other) noexcept : block_(other.block_) {
  // Relaxed order is enough for taking a reference: `other` already holds one, so the block can't
  // vanish meanwhile.
  block_->references.fetch_add(1, std::memory_order_relaxed);
}

SharedList::~SharedList() {
  // The holder that brings the count from 1 to 0 deletes the block. The acquire-release order
  // makes the other holders' earlier use of the items happen before that deletion.
  if (block_ != nullptr && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete block_;
  }
}

const List& SharedList::items() const { return block_->items; }

// ---- Value ----

struct Value::HeapText {
  std::size_t size;
  char data[1];
};

// A text held once by the values that share it (Value::shared) or show a
// part of it (Value::slice): its reference count, its length, then its bytes.
struct SharedTextBlock {
  std::atomic<std::size_t> references;
  std::size_t size;
  char data[1];
};

SharedTextBlock* new_shared_text(std::string_view text) {
  // No closing zero is added, unlike a key's block: readers take the length from `size` or from
  // the value that shows a slice.
  void* memory = std::malloc(offsetof(SharedTextBlock, data) + text.size());
  if (memory == nullptr) throw std::bad_alloc();
  auto* block = static_cast<SharedTextBlock*>(memory);
  // malloc gives raw memory, so the atomic must be constructed in place before it is used. The
  // block starts with one reference, which belongs to the caller.
  new (&block->references) std::atomic<std::size_t>(1);
  block->size = text.size();
  if (!text.empty()) std::memcpy(block->data, text.data(), text.size());
  return block;
}

void release(SharedTextBlock* block) {
  if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block);
}

// raw_[2..5] of a shared text: the offset of its bytes in the block;
// raw_[6..7]: their length, or WHOLE for all of the block.
constexpr std::uint16_t WHOLE = 0xFFFF;

template <class T>
T Value::payload() const {
  // Going through memcpy reads the payload from the char array without breaking aliasing rules. T
  // must be the type that the kind and raw_[1] call for, since nothing here checks it.
  T value;
  std::memcpy(&value, raw_ + 8, sizeof(T));
  return value;
}

template <class T>
void Value::set_payload(T value) {
  std::memcpy(raw_ + 8, &value, sizeof(T));
}

Value::Value(bool flag) noexcept {
  raw_[0] = static_cast<char>(Kind::boolean);
  // Stored in the same 64-bit form as an integer, so is_set, int_or and operator== can read both
  // kinds with one payload type.
  set_payload<std::int64_t>(flag ? 1 : 0);
}

Value::Value(long long number) noexcept {
  raw_[0] = static_cast<char>(Kind::integer);
  set_payload<std::int64_t>(number);
}

Value::Value(double number) noexcept {
  raw_[0] = static_cast<char>(Kind::floating);
  set_payload<double>(number);
}

Value::Value(std::string_view text) {
  raw_[0] = static_cast<char>(Kind::string);
  // A text of 14 bytes stays inside the value, while one of 15 bytes gets a heap block of its own
  // with the pointer in the payload.
  if (text.size() <= INLINE_TEXT_MAX) {
    raw_[1] = static_cast<char>(text.size());
    // An empty view may hold a null pointer, which memcpy must never get.
    if (!text.empty()) std::memcpy(raw_ + 2, text.data(), text.size());
    return;
  }
  void* memory = std::malloc(offsetof(HeapText, data) + text.size());
  if (memory == nullptr) throw std::bad_alloc();
  auto* heap = static_cast<HeapText*>(memory);
  heap->size = text.size();
  std::memcpy(heap->data, text.data(), text.size());
  raw_[1] = static_cast<char>(HEAP_TEXT);
  set_payload<HeapText*>(heap);
}

Value::Value(List list) {
  raw_[0] = static_cast<char>(Kind::list);
  raw_[1] = 0;  // a plain list, not SHARED
  set_payload<List*>(new List(std::move(list)));
}

Value::Value(Object object) {
  raw_[0] = static_cast<char>(Kind::object);
  raw_[1] = 0;  // a plain record, not SHARED: the Object lives in raw_[8..15]
  // The Object is built directly in the payload bytes, so destroy() must call its destructor by
  // hand and as_object() reaches it through std::launder.
  new (raw_ + 8) Object(std::move(object));
}

// A record held once by the values that share it (Value::shared).
struct SharedObjectBlock {
  std::atomic<std::size_t> references{1};
  Object members;
};

Value Value::object() { return Value(Object()); }
Value Value::list() { return Value(List()); }

// Makes a list value that refers to the block of `shared` and hides the item at `skip`. With three
// items, skip 1 shows the first and the third, and skip 3 or more is out of range and shows all of
// them.
Value Value::shared_list(const SharedList& shared, std::size_t skip) {
  Value value;
  value.raw_[0] = static_cast<char>(Kind::list);
  value.raw_[1] = static_cast<char>(SHARED);
  const std::uint32_t position =
      skip < shared.items().size() ? static_cast<std::uint32_t>(skip) : NO_SKIP;
  std::memcpy(value.raw_ + 4, &position, sizeof position);
  // The new value takes its own reference, so it may outlive the SharedList it was made from.
  shared.block_->references.fetch_add(1, std::memory_order_relaxed);
  value.set_payload<SharedList::Block*>(shared.block_);
  return value;
}

// Moves a text, list or record into a counted block, so later copies of the result just raise a
// count. Values that are shared already, and kinds without heap data, come back unchanged.
Value Value::shared(Value value) {
  if (value.is_shared()) return value;
  if (value.is_string()) {
    // An inline text costs nothing to copy.
    if (static_cast<unsigned char>(value.raw_[1]) != HEAP_TEXT) return value;
    SharedTextBlock* block = new_shared_text(value.as_string());
    Value result;
    result.raw_[0] = static_cast<char>(Kind::string);
    result.raw_[1] = static_cast<char>(SHARED);
    const std::uint32_t offset = 0;
    std::memcpy(result.raw_ + 2, &offset, sizeof offset);
    // WHOLE makes as_string() take the length from the block, so a shared text isn't limited to
    // what 16 bits can hold.
    std::memcpy(result.raw_ + 6, &WHOLE, sizeof WHOLE);
    result.set_payload<SharedTextBlock*>(block);
    return result;
  }
  if (value.is_list()) {
    // The items move out of the value's own List, which is destroyed empty with `value`.
    // shared_list then takes a second reference and the local SharedList drops the first, leaving
    // the result as the sole holder.
    const SharedList list(std::move(*value.payload<List*>()));
    return shared_list(list);
  }
  if (value.is_object()) {
    auto* block = new SharedObjectBlock;
    block->members = std::move(value.as_object());
    Value result;
    result.raw_[0] = static_cast<char>(Kind::object);
    result.raw_[1] = static_cast<char>(SHARED);
    result.set_payload<SharedObjectBlock*>(block);
    return result;
  }
  return value;
}

// Gives a part of a text, clamped to what exists: offset 90 and length 50 in a text of 100 bytes
// give the last 10. Throws std::logic_error when `whole` is not a text.
Value Value::slice(const Value& whole, std::size_t offset, std::size_t length) {
  const std::string_view text = whole.as_string();
  if (offset > text.size()) offset = text.size();
  length = std::min(length, text.size() - offset);
  const std::string_view part = text.substr(offset, length);
  // A part is copied when there is no counted block to refer to, when it fits inline, or when its
  // length would not fit in 16 bits or would read as WHOLE. Otherwise the result keeps the whole
  // block alive.
  if (!whole.is_shared() || part.size() <= INLINE_TEXT_MAX || part.size() >= WHOLE) {
    return Value(part);
  }
  SharedTextBlock* block = whole.payload<SharedTextBlock*>();
  block->references.fetch_add(1, std::memory_order_relaxed);
  Value result;
  result.raw_[0] = static_cast<char>(Kind::string);
  result.raw_[1] = static_cast<char>(SHARED);
  // Measured from the start of the block and not from `whole`, so slicing a slice works: offset 5
  // within a slice that begins at 20 is stored as 25.
  const auto at = static_cast<std::uint32_t>(part.data() - block->data);
  const auto size = static_cast<std::uint16_t>(part.size());
  std::memcpy(result.raw_ + 2, &at, sizeof at);
  std::memcpy(result.raw_ + 6, &size, sizeof size);
  result.set_payload<SharedTextBlock*>(block);
  return result;
}

bool Value::is_shared_list() const {
  return is_list() && static_cast<unsigned char>(raw_[1]) == SHARED;
}

bool Value::is_shared() const {
  // The kind is tested first because raw_[1] carries a storage marker just for texts, lists and
  // records.
  return (is_string() || is_list() || is_object()) && static_cast<unsigned char>(raw_[1]) == SHARED;
}

// The way to read a list in either form. The result points into the list's storage and holds no
// reference, so it must not be used after this value is changed or destroyed.
ListItems Value::items() const {
  if (!is_list()) wrong_kind("a list");
  if (!is_shared_list()) {
    const List& list = *payload<List*>();
    return ListItems(list.data(), list.size(), nullptr);
  }
  const List& shared = payload<SharedList::Block*>()->items;
  std::uint32_t skip = NO_SKIP;
  std::memcpy(&skip, raw_ + 4, sizeof skip);
  return ListItems(shared.data(), shared.size(), skip == NO_SKIP ? nullptr : shared.data() + skip);
}

// Releases what the value holds according to its kind and raw_[1], then marks it null so that a
// second call finds nothing to release.
void Value::destroy() noexcept {
  switch (kind()) {
    case Kind::string:
      if (static_cast<unsigned char>(raw_[1]) == HEAP_TEXT) {
        std::free(payload<HeapText*>());
      } else if (static_cast<unsigned char>(raw_[1]) == SHARED) {
        release(payload<SharedTextBlock*>());
      }
      break;
    case Kind::list:
      if (static_cast<unsigned char>(raw_[1]) == SHARED) {
        SharedList::Block* block = payload<SharedList::Block*>();
        if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
      } else {
        delete payload<List*>();
      }
      break;
    case Kind::object:
      if (static_cast<unsigned char>(raw_[1]) == SHARED) {
        SharedObjectBlock* block = payload<SharedObjectBlock*>();
        if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
      } else {
        // The Object was built by placement new inside raw_, so its destructor runs here while the
        // memory stays part of the value.
        std::launder(reinterpret_cast<Object*>(raw_ + 8))->~Object();
      }
      break;
    default:
      break;
  }
  raw_[0] = static_cast<char>(Kind::null);
}

// Fills raw bytes and does not release anything held before, so it may be called just on a value
// under construction. Shared forms gain a reference, while plain heap texts, lists and records are
// copied in full.
void Value::copy_from(const Value& other) {
  switch (other.kind()) {
    case Kind::string:
      if (static_cast<unsigned char>(other.raw_[1]) == HEAP_TEXT) {
        new (this) Value(other.as_string());
        return;
      }
      if (static_cast<unsigned char>(other.raw_[1]) == SHARED) {
        other.payload<SharedTextBlock*>()->references.fetch_add(1, std::memory_order_relaxed);
      }
      break;
    case Kind::list:
      if (static_cast<unsigned char>(other.raw_[1]) == SHARED) {
        other.payload<SharedList::Block*>()->references.fetch_add(1, std::memory_order_relaxed);
        break;  // the bytes are copied below: same block, same item left out
      }
      raw_[0] = static_cast<char>(Kind::list);
      raw_[1] = 0;
      set_payload<List*>(new List(*other.payload<List*>()));
      return;
    case Kind::object:
      if (static_cast<unsigned char>(other.raw_[1]) == SHARED) {
        other.payload<SharedObjectBlock*>()->references.fetch_add(1, std::memory_order_relaxed);
        break;  // the bytes are copied below: same block
      }
      raw_[0] = static_cast<char>(Kind::object);
      raw_[1] = 0;
      new (raw_ + 8) Object(other.as_object());
      return;
    default:
      break;
  }
  // Reached by null, numbers, inline texts and shared forms, whose bytes are complete in
  // themselves once a shared block's count has been raised.
  std::memcpy(raw_, other.raw_, sizeof raw_);
}

Value::Value(const Value& other) { copy_from(other); }

Value::Value(Value&& other) noexcept {
  std::memcpy(raw_, other.raw_, sizeof raw_);
  // The source becomes null without destroy(), because its block now belongs to this value;
  // releasing it there would leave this one with a dangling pointer.
  other.raw_[0] = static_cast<char>(Kind::null);
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // The copy is made before the old content is released, so a failed allocation leaves this
    // value as it was, and `other` may be an item inside this value.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this test a self-move would release the content and then copy back a pointer to freed
  // memory.
  if (this != &other) {
    destroy();
    std::memcpy(raw_, other.raw_, sizeof raw_);
    other.raw_[0] = static_cast<char>(Kind::null);
  }
  return *this;
}

Value::~Value() { destroy(); }

bool Value::as_bool() const {
  if (!is_bool()) wrong_kind("a boolean");
  return payload<std::int64_t>() != 0;
}

std::int64_t Value::as_int() const {
  if (!is_int()) wrong_kind("an integer");
  return payload<std::int64_t>();
}

double Value::as_float() const {
  // An integer is accepted where a float is wanted, so 3 reads as 3.0. The reverse does not hold:
  // as_int() throws for a floating value.
  if (is_int()) return static_cast<double>(payload<std::int64_t>());
  if (!is_float()) wrong_kind("a number");
  return payload<double>();
}

// The view borrows its bytes. For an inline text they lie in the value itself, so even moving the
// value away leaves the view without its text.
std::string_view Value::as_string() const {
  if (!is_string()) wrong_kind("a text");
  if (static_cast<unsigned char>(raw_[1]) == HEAP_TEXT) {
    const HeapText* heap = payload<HeapText*>();
    return {heap->data, heap->size};
  }
  if (static_cast<unsigned char>(raw_[1]) == SHARED) {
    const SharedTextBlock* block = payload<SharedTextBlock*>();
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::memcpy(&offset, raw_ + 2, sizeof offset);
    std::memcpy(&length, raw_ + 6, sizeof length);
    // With WHOLE the stored offset is ignored and the block's full length is used.
    if (length == WHOLE) return {block->data, block->size};
    return {block->data + offset, length};
  }
  return {raw_ + 2, static_cast<std::size_t>(static_cast<unsigned char>(raw_[1]))};
}

const List& Value::as_list() const {
  if (!is_list()) wrong_kind("a list");
  if (is_shared_list()) {
    std::uint32_t skip = NO_SKIP;
    std::memcpy(&skip, raw_ + 4, sizeof skip);
    // Returning the block's list would bring back the hidden item, so this form is refused instead
    // of being read wrongly.
    if (skip != NO_SKIP) throw std::logic_error("a shared list is read with items()");
    return payload<SharedList::Block*>()->items;
  }
  return *payload<List*>();
}

// Gives write access. A shared list is first replaced by a plain one with copies of the shown
// items, so changes don't reach the other holders. Calling this on a non-const value costs that
// copy even if the caller just reads.
List& Value::as_list() {
  if (!is_list()) wrong_kind("a list");
  if (is_shared_list()) {
    const ListItems shown = items();
    // The items are copied while this value still holds its reference; assigning first could free
    // the block that `shown` points into.
    Value plain(List(shown.begin(), shown.end()));
    *this = std::move(plain);
  }
  return *payload<List*>();
}

const Object& Value::as_object() const {
  if (!is_object()) wrong_kind("a record");
  if (static_cast<unsigned char>(raw_[1]) == SHARED) return payload<SharedObjectBlock*>()->members;
  return *std::launder(reinterpret_cast<const Object*>(raw_ + 8));
}

// As with lists, write access to a shared record first gives this value its own members.
// References obtained earlier through the const overload may then point to a released block.
Object& Value::as_object() {
  if (!is_object()) wrong_kind("a record");
  if (static_cast<unsigned char>(raw_[1]) == SHARED) {
    // The inner Object(...) forces a copy of the members, since the shared block must keep its own
    // for the other holders.
    Value plain(Object(payload<SharedObjectBlock*>()->members));
    *this = std::move(plain);
  }
  return *std::launder(reinterpret_cast<Object*>(raw_ + 8));
}

// Truth test: null, false, 0, 0.0 and empty texts, lists and records are unset. Not-a-number
// differs from 0.0 and so counts as set.
bool Value::is_set() const {
  switch (kind()) {
    case Kind::null:
      return false;
    case Kind::boolean:
    case Kind::integer:
      return payload<std::int64_t>() != 0;
    case Kind::floating:
      return payload<double>() != 0.0;
    case Kind::string:
      return !as_string().empty();
    case Kind::list:
      return !items().empty();
    case Kind::object:
      return !as_object().empty();
  }
  return false;
}

const Value* Value::find(std::string_view key) const {
  return is_object() ? as_object().find(key) : nullptr;
}

// On a shared record this makes the private copy even when the key is absent, so the pointer
// returned is one the caller may write through.
Value* Value::find(std::string_view key) { return is_object() ? as_object().find(key) : nullptr; }

// Throws std::logic_error when the value is not a record, null included; a null value does not
// turn into a record by itself.
Value& Value::operator[](std::string_view key) { return as_object()[key]; }

Value& Value::set(std::string_view key, Value value) {
  return as_object().set(key, std::move(value));
}

bool Value::erase(std::string_view key) { return is_object() && as_object().erase(key); }

std::string_view Value::text_or(std::string_view key, std::string_view fallback) const {
  const Value* member = find(key);
  // A member of another kind gives the fallback too. The view points into the member or into the
  // caller's fallback, so it lasts as long as that one does.
  return member != nullptr && member->is_string() ? member->as_string() : fallback;
}

std::int64_t Value::int_or(std::string_view key, std::int64_t fallback) const {
  const Value* member = find(key);
  if (member == nullptr) return fallback;
  // A boolean counts as 0 or 1, since it shares the integer payload. A float loses its fraction,
  // so 2.9 gives 2.
  if (member->is_int() || member->is_bool()) return member->payload<std::int64_t>();
  if (member->is_float()) return static_cast<std::int64_t>(member->payload<double>());
  return fallback;
}

Value Value::value_or(std::string_view key, Value fallback) const {
  const Value* member = find(key);
  // A member that is present but null is returned as null; the fallback is just for an absent key.
  return member != nullptr ? *member : fallback;
}

bool operator==(const Value& a, const Value& b) {
  // Different kinds are unequal even for the same number: integer 1 equals neither 1.0 nor true.
  // How a value is stored doesn't matter, so a shared text equals a plain one with the same bytes.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::null:
      return true;
    case Kind::boolean:
    case Kind::integer:
      return a.payload<std::int64_t>() == b.payload<std::int64_t>();
    case Kind::floating: {
      // Not-a-number equals itself here: a record read back equals what was written.
      const double x = a.payload<double>(), y = b.payload<double>();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Kind::string:
      return a.as_string() == b.as_string();
    case Kind::list: {
      const ListItems x = a.items(), y = b.items();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
    case Kind::object:
      return a.as_object() == b.as_object();
  }
  return false;
}

// ---- Object ----

// One record's members: the count, the room, then the values; the names are
// in `keys`: a list of the record's own (Key[capacity], freed with the
// block) or, with the low bit set, an interned list.
struct Object::Block {
  std::uint32_t size;
  std::uint32_t capacity;
  // The low bit is free to serve as a tag because Key lists are aligned. It must be masked off
  // before the pointer is used.
  std::uintptr_t keys;
};

namespace {

constexpr std::uintptr_t INTERNED = 1;

// A list of names held once for every record that has them; never freed.
struct InternedKeys {
  // The alignment pads the struct so that the names can start right behind it, at `this + 1`.
  alignas(Key) std::uint32_t size;
  Key* keys() { return reinterpret_cast<Key*>(this + 1); }
};
static_assert(sizeof(InternedKeys) % alignof(Key) == 0);

// The interned lists by the bytes of their names' blocks. The most lists
// held: beyond them a record keeps a list of its own (records read from a
// file may have their names in any order).
struct KeyTable {
  static constexpr std::size_t MAX_LISTS = 4096;
  std::mutex mutex;
  // The lookup views the name bytes held in each InternedKeys itself, which works because those
  // lists are neither moved nor freed. Access needs the mutex.
  std::unordered_map<std::string_view, InternedKeys*> lists;
};

KeyTable& key_table() {
  static KeyTable* const table = new KeyTable();
  return *table;
}

void* allocate(std::size_t bytes) {
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

const Key* Object::key_data() const {
  // Both forms are readable here, but an interned list belongs to many records. Code that changes
  // names must call own_keys() first.
  if (block_->keys & INTERNED) {
    return reinterpret_cast<InternedKeys*>(block_->keys & ~INTERNED)->keys();
  }
  return reinterpret_cast<const Key*>(block_->keys);
}

Value* Object::value_data() const { return reinterpret_cast<Value*>(block_ + 1); }

std::size_t Object::size() const { return block_ == nullptr ? 0 : block_->size; }

// Moves the record to a block with room for `n` members, where `n` must not be less than size().
// New memory is obtained before the old block is touched, so an exception leaves the record
// unchanged. Pointers and iterators into the values become invalid.
void Object::make_room(std::size_t n) {
  static_assert(sizeof(Block) % alignof(Value) == 0);
  const std::size_t held = size();
  if (n > 0xFFFFFFFFu) throw std::length_error("record too large");
  auto* block = static_cast<Block*>(allocate(sizeof(Block) + n * sizeof(Value)));
  const bool interned = block_ != nullptr && (block_->keys & INTERNED);
  if (interned) {
    block->keys = block_->keys;  // the names stay where they are
  } else {
    try {
      block->keys =
          reinterpret_cast<std::uintptr_t>(allocate(std::max<std::size_t>(n, 1) * sizeof(Key)));
    } catch (...) {
      std::free(block);
      throw;
    }
  }
  block->size = static_cast<std::uint32_t>(held);
  block->capacity = static_cast<std::uint32_t>(n);
  if (block_ != nullptr) {
    // Values and keys move by their bytes: neither refers to its own place.
    std::memcpy(static_cast<void*>(block + 1), static_cast<const void*>(value_data()),
                held * sizeof(Value));
    if (!interned) {
      std::memcpy(reinterpret_cast<void*>(block->keys), reinterpret_cast<const void*>(block_->keys),
                  held * sizeof(Key));
      std::free(reinterpret_cast<void*>(block_->keys));
    }
    // Just the memory is freed, with no destructor calls: the values live on in the new block, and
    // destroying them here would release what they hold.
    std::free(block_);
  }
  block_ = block;
}

// Replaces an interned list by a private copy before names are added or removed. Does nothing for
// a record that has its own list or no block.
void Object::own_keys() {
  if (block_ == nullptr || !(block_->keys & INTERNED)) return;
  // Sized by the capacity and not by the count, because append() writes the next name straight
  // into this list without checking its room.
  const std::size_t n = block_->capacity;
  auto* keys = static_cast<Key*>(allocate(std::max<std::size_t>(n, 1) * sizeof(Key)));
  const Key* names = key_data();
  for (std::size_t i = 0; i < block_->size; ++i) new (keys + i) Key(names[i]);
  block_->keys = reinterpret_cast<std::uintptr_t>(keys);
}

Object::Object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  reserve(members.size());
  // Going through set() means a name given twice keeps its first place and takes the last value.
  for (const auto& [key, value] : members) set(key, value);
}

Object::Object(const Object& other) {
  const std::size_t n = other.size();
  // An empty source gives a record without a block, even if the source had room reserved.
  if (n == 0) return;
  auto* block = static_cast<Block*>(allocate(sizeof(Block) + n * sizeof(Value)));
  block->size = 0;
  // The copy gets exactly the room it needs, so its first append() has to grow it.
  block->capacity = static_cast<std::uint32_t>(n);
  block->keys = other.block_->keys;  // an interned list is shared as it is
  Key* keys = nullptr;
  try {
    if (!(other.block_->keys & INTERNED)) {
      keys = static_cast<Key*>(allocate(n * sizeof(Key)));
      block->keys = reinterpret_cast<std::uintptr_t>(keys);
    }
    Value* values = reinterpret_cast<Value*>(block + 1);
    const Key* names = other.key_data();
    const Value* from = other.value_data();
    for (std::size_t i = 0; i < n; ++i) {
      new (values + i) Value(from[i]);
      if (keys != nullptr) {
        try {
          new (keys + i) Key(names[i]);
        } catch (...) {
          // Value i exists but is not yet counted in block->size, so the outer handler would miss
          // it and leak what it holds.
          values[i].~Value();
          throw;
        }
      }
      // Raised once both halves of a member exist, so the cleanup below destroys exactly the
      // finished ones.
      ++block->size;
    }
  } catch (...) {
    Value* values = reinterpret_cast<Value*>(block + 1);
    for (std::size_t i = 0; i < block->size; ++i) {
      values[i].~Value();
      if (keys != nullptr) keys[i].~Key();
    }
    std::free(keys);
    std::free(block);
    throw;
  }
  block_ = block;
}

Object::~Object() {
  if (block_ == nullptr) return;
  Value* values = value_data();
  // An interned list is left alone, because other records and the key table still use it.
  const bool own = !(block_->keys & INTERNED);
  Key* keys = own ? reinterpret_cast<Key*>(block_->keys) : nullptr;
  for (std::size_t i = 0; i < block_->size; ++i) {
    values[i].~Value();
    if (own) keys[i].~Key();
  }
  if (own) std::free(keys);
  std::free(block_);
}

void Object::reserve(std::size_t n) {
  if (n > (block_ == nullptr ? 0 : block_->capacity)) make_room(n);
}

void Object::shrink_to_fit() {
  if (block_ == nullptr || block_->capacity == block_->size) return;
  if (block_->size == 0) {
    // The block moves into a temporary whose destructor frees it, leaving this record without one.
    Object empty;
    std::swap(block_, empty.block_);
    return;
  }
  make_room(block_->size);
}

const Value* Object::find(std::string_view key) const {
  const std::size_t n = size();
  if (n == 0) return nullptr;
  const Key* keys = key_data();
  // A linear search in member order. The pointer returned is valid until the record grows, shrinks
  // or loses a member.
  for (std::size_t i = 0; i < n; ++i) {
    if (keys[i] == key) return value_data() + i;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

Value& Object::operator[](std::string_view key) {
  if (Value* held = find(key)) return *held;
  // A missing key is added with a null value, so reading through this operator can change the
  // record.
  return append(key, Value());
}

Value& Object::set(std::string_view key, Value value) {
  if (Value* held = find(key)) {
    *held = std::move(value);
    return *held;
  }
  return append(key, std::move(value));
}

bool Object::erase(std::string_view key) {
  const std::size_t n = size();
  const Value* held = find(key);
  if (held == nullptr) return false;
  // The interned list must not be edited in place, as other records would lose the name too. This
  // replaces just the names, so `held` still points at the right value.
  own_keys();
  const std::size_t at = static_cast<std::size_t>(held - value_data());
  Value* values = value_data();
  Key* keys = reinterpret_cast<Key*>(block_->keys);
  values[at].~Value();
  keys[at].~Key();
  // Closes the gap and keeps the order: erasing index 1 of 5 moves 3 members down. Bytes can be
  // moved because the erased member is already destroyed, and memmove allows the overlap.
  std::memmove(static_cast<void*>(values + at), static_cast<const void*>(values + at + 1),
               (n - at - 1) * sizeof(Value));
  std::memmove(static_cast<void*>(keys + at), static_cast<const void*>(keys + at + 1),
               (n - at - 1) * sizeof(Key));
  // The last slot still has old bytes of a member that moved down; leaving it out of the count
  // keeps it from being destroyed twice.
  --block_->size;
  return true;
}

// Does not look for an existing member of that name. The caller must know the key is new, as
// operator[] and set() do, or find() will just see the first one.
Value& Object::append(std::string_view key, Value value) {
  return append(Key(key), std::move(value));
}

Value& Object::append(Key key, Value value) {
  const std::size_t n = size();
  // Room goes from none to 4, then doubles to 8 and 16, so adding many members rarely moves the
  // block.
  if (block_ == nullptr || n == block_->capacity) make_room(std::max<std::size_t>(4, 2 * n));
  // Comes after make_room() so that the private list is allocated with the grown capacity, and
  // before the name is written, since an interned list has no spare place.
  own_keys();
  Value* slot = value_data() + n;
  new (slot) Value(std::move(value));
  new (reinterpret_cast<Key*>(block_->keys) + n) Key(std::move(key));
  // Counted last, so if own_keys() throws the record still has its old members.
  ++block_->size;
  return *slot;
}

// Swaps the record's own name list for an interned one with the same names in the same order. It
// saves memory without changing what the record shows, so when it can't be done the record simply
// keeps its own list.
void Object::share_keys() noexcept {
  if (block_ == nullptr || (block_->keys & INTERNED)) return;
  const std::size_t n = block_->size;
  const Key* keys = key_data();
  // Only the system's own names: they are never freed.
  for (std::size_t i = 0; i < n; ++i) {
    if (!keys[i].is_system_key()) return;
  }
  // A system name has one block, so equal pointers mean equal texts and the list can be compared
  // by its raw bytes. The order counts: the same two names swapped make a different list.
  const std::string_view bytes(reinterpret_cast<const char*>(keys), n * sizeof(Key));
  // The lists this thread interned last, looked at without the lock: records
  // made one after another mostly have the same names.
  thread_local InternedKeys* recent[4] = {};
  thread_local std::size_t next_recent = 0;
  InternedKeys* shared = nullptr;
  // The cached pointers stay valid because interned lists are never freed, and reading without the
  // lock works because a list isn't changed once it is in the table.
  for (InternedKeys* list : recent) {
    if (list != nullptr && list->size == n &&
        std::memcmp(static_cast<const void*>(list->keys()), bytes.data(), bytes.size()) == 0) {
      shared = list;
      break;
    }
  }
  KeyTable& table = key_table();
  if (shared == nullptr) {
    // Covers both the search and the insertion, so two threads with the same names can't each add
    // a list.
    std::lock_guard lock(table.mutex);
    if (auto it = table.lists.find(bytes); it != table.lists.end()) {
      shared = it->second;
    } else {
      if (table.lists.size() >= KeyTable::MAX_LISTS) return;
      // Without the memory for a new list the record keeps its own.
      const std::size_t list_bytes = sizeof(InternedKeys) + n * sizeof(Key);
      auto* list = static_cast<InternedKeys*>(std::malloc(list_bytes));
      if (list == nullptr) return;
      list->size = static_cast<std::uint32_t>(n);
      // The names are system keys: copying them copies their pointers.
      std::memcpy(static_cast<void*>(list->keys()), bytes.data(), bytes.size());
      try {
        table.lists.emplace(
            std::string_view(reinterpret_cast<const char*>(list->keys()), bytes.size()), list);
      } catch (...) {
        std::free(list);
        return;
      }
      shared = list;
    }
    // The four places are reused in turn, so a fifth list replaces the first.
    recent[next_recent++ % std::size(recent)] = shared;
  }
  Key* own = reinterpret_cast<Key*>(block_->keys);
  // These are system names, so the destructors free no text; just the array holding them goes
  // away.
  for (std::size_t i = 0; i < n; ++i) own[i].~Key();
  std::free(own);
  block_->keys = reinterpret_cast<std::uintptr_t>(shared) | INTERNED;
}

// The views point at the names' blocks. A name that isn't a system key is freed with its member,
// so its view must not outlive that.
std::vector<std::string_view> Object::keys() const {
  std::vector<std::string_view> names;
  names.reserve(size());
  for (const ConstMember member : *this) names.push_back(member.key.text());
  return names;
}

Object::iterator Object::begin() {
  // A record without a block gives default iterators from both begin() and end(), which avoids
  // reading through a null block_.
  if (block_ == nullptr) return iterator();
  return iterator(key_data(), value_data(), 0);
}

Object::iterator Object::end() {
  if (block_ == nullptr) return iterator();
  return iterator(key_data(), value_data(), block_->size);
}

Object::const_iterator Object::begin() const { return const_cast<Object*>(this)->begin(); }
Object::const_iterator Object::end() const { return const_cast<Object*>(this)->end(); }

// Compares members place by place, so two records with the same members in a different order are
// unequal.
bool operator==(const Object& a, const Object& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  // Must come before key_data(), which reads block_, and an empty record may have none.
  if (n == 0) return true;
  const Key* x = a.key_data();
  const Key* y = b.key_data();
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i].text() != y[i].text()) return false;
    if (!(a.value_data()[i] == b.value_data()[i])) return false;
  }
  return true;
}

// Adds up the heap memory a value holds by itself, going down into nested lists and records. The
// value's own bytes are left out: for an item or member they are part of its container's capacity.
std::size_t heap_bytes(const Value& value) {
  switch (value.kind()) {
    case Kind::string: {
      if (value.is_shared()) return 0;  // held once, by its block
      std::string_view text = value.as_string();
      // Follows the storage rule of the text constructor: 14 bytes cost nothing, while 20 bytes
      // cost 28 where std::size_t has 8 bytes.
      return text.size() > INLINE_TEXT_MAX ? sizeof(std::size_t) + text.size() : 0;
    }
    case Kind::list: {
      if (value.is_shared_list()) return 0;  // held once, by its SharedList
      const List& list = value.as_list();
      // Uses the capacity, since reserved but unused places take memory too.
      std::size_t bytes = sizeof(List) + list.capacity() * sizeof(Value);
      for (const Value& item : list) bytes += heap_bytes(item);
      return bytes;
    }
    case Kind::object: {
      if (value.is_shared()) return 0;  // held once, by its block
      const Object& object = value.as_object();
      std::size_t bytes = 0;
      if (object.block_ != nullptr) {
        bytes += sizeof(Object::Block) + object.block_->capacity * sizeof(Value);
        // An interned list is held once for many records, so it is not charged to this one.
        if (!(object.block_->keys & INTERNED)) bytes += object.block_->capacity * sizeof(Key);
      }
      for (const Object::ConstMember member : object) {
        bytes += heap_bytes(member.value);
        if (!known_key_blocks().contains(member.key.text())) {
          // Mirrors new_key_block(): the 32-bit length, the bytes and the closing zero. System
          // names are skipped because their blocks are static.
          bytes += sizeof(std::uint32_t) + member.key.text().size() + 1;
        }
      }
      return bytes;
    }
    default:
      return 0;
  }
}

}  // namespace local_style_library
