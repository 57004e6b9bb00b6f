// Record values: the string-keyed, insertion-ordered records that the whole
// system passes around (style records, profiles, summaries, report rows, the
// style index), with the JSON value kinds. A Value is 16 bytes; texts of up to
// 14 bytes live inside it, and the system's own keys (SYSTEM_KEYS of
// vocabulary.h) are shared static texts, so 100,000 style records fit in a few
// hundred megabytes.
//
// Records keep their keys in insertion order: setting a held key keeps its
// place, a new key goes last, and a key removed and set again goes last.
// Values are plain values: copies are deep, and any thread may use its own.
// The one exception is a shared list or record (Value::shared_list,
// Value::shared), whose items are held once, read-only, by every value that
// shows them: the variant peers of a group of N records are one list of N
// paths, not N lists of N - 1, and the structure or the channels that many
// records have alike are held once. Its mutable accessors give the value a
// plain copy of its own first, so a shared value reads and changes like any
// other.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace local_style_library {

class Value;
class Object;
class ListItems;
class SharedList;
using List = std::vector<Value>;

enum class Kind : std::uint8_t { null, boolean, integer, floating, string, list, object };

// An object member's name. The system's own key names (SYSTEM_KEYS) point at
// one shared static text each; any other name (an unknown key of an index
// file) owns a heap copy.
class Key {
 public:
  explicit Key(std::string_view text);
  Key(const Key& other);
  Key(Key&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  Key& operator=(Key other) noexcept {
    std::swap(bits_, other.bits_);
    return *this;
  }
  ~Key();

  std::string_view text() const;
  // True for one of the system's own key names (SYSTEM_KEYS), which live as
  // long as the process.
  bool is_system_key() const { return bits_ != 0 && (bits_ & OWNED) == 0; }
  bool operator==(std::string_view other) const { return text() == other; }
  // The same name; for two of the system's own key names one comparison of
  // pointers, so a walk over many members may compare with a Key made once.
  bool operator==(const Key& other) const {
    if (bits_ == other.bits_) return true;
    // Every system key name has one shared block: two shared blocks are two names.
    if (((bits_ | other.bits_) & OWNED) == 0) return false;
    return text() == other.text();
  }

 private:
  static constexpr std::uintptr_t OWNED = 1;  // the low bit of an owned block's address
  std::uintptr_t bits_;  // pointer to the key text block; low bit set when owned
};

class Value {
 public:
  Value() noexcept { raw_[0] = static_cast<char>(Kind::null); }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool flag) noexcept;
  Value(int number) noexcept : Value(static_cast<long long>(number)) {}
  Value(long number) noexcept : Value(static_cast<long long>(number)) {}
  Value(long long number) noexcept;
  Value(unsigned number) noexcept : Value(static_cast<long long>(number)) {}
  Value(unsigned long number) noexcept : Value(static_cast<long long>(number)) {}
  Value(unsigned long long number) noexcept : Value(static_cast<long long>(number)) {}
  Value(double number) noexcept;
  Value(const char* text) : Value(std::string_view(text)) {}
  Value(const std::string& text) : Value(std::string_view(text)) {}
  Value(std::string_view text);
  Value(List list);
  Value(Object object);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  // A new empty record or list.
  static Value object();
  static Value list();

  // A list value that shows the items of `shared` without the one at `skip`
  // (npos: all of them). The items are not copied: this value and its copies
  // share them read-only, so a list that many records show (the variant peers
  // of one group, each record leaving out its own path) is held once. Read it
  // with items(); the mutable as_list() turns it into a plain list first.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  static Value shared_list(const SharedList& shared, std::size_t skip = npos);

  // `value` held once, read-only, by the value returned and by every copy of
  // it (a copy costs a reference count, not a deep copy), for a text, list or
  // record that many records hold alike; a text short enough to live inside
  // the value, any other kind, or a value that is shared already, comes back
  // as it is. The mutable accessors (as_list,
  // as_object, the non-const find, set, erase, operator[]) give the value a
  // plain copy of its own first.
  static Value shared(Value value);

  // The text of bytes [offset, offset + length) of the text `whole`, cut to
  // its end. When `whole` is a shared text the part is held by its block, not
  // copied (a record's sha256 inside its id, its filename inside its path);
  // otherwise, or for a part short enough to live inside the value, it is a
  // text of its own. Throws std::logic_error when `whole` is not a text.
  static Value slice(const Value& whole, std::size_t offset,
                     std::size_t length = static_cast<std::size_t>(-1));

  Kind kind() const { return static_cast<Kind>(raw_[0]); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_int() const { return kind() == Kind::integer; }
  bool is_float() const { return kind() == Kind::floating; }
  bool is_number() const { return is_int() || is_float(); }
  bool is_string() const { return kind() == Kind::string; }
  bool is_list() const { return kind() == Kind::list; }
  bool is_object() const { return kind() == Kind::object; }

  // Accessors for a value of the matching kind; any other kind is a caller's
  // fault and throws std::logic_error.
  bool as_bool() const;
  std::int64_t as_int() const;
  double as_float() const;  // integers convert
  std::string_view as_string() const;
  // The items of a list in order, whatever its storage: any list reader that
  // may meet a shared list (variant_paths) reads through this.
  ListItems items() const;
  // A plain list, or the items of a shared list that leaves none out; a
  // shared list that leaves one out throws std::logic_error here (read it with
  // items()), while the mutable overload makes it a plain list of its own first.
  const List& as_list() const;
  List& as_list();
  // True for a list whose items are shared (shared_list, shared).
  bool is_shared_list() const;
  // True for a shared text, list or record (shared_list, shared).
  bool is_shared() const;
  const Object& as_object() const;
  Object& as_object();

  // Set as the records define it: present and not zero, false, null, empty
  // text, an empty list or an empty record.
  bool is_set() const;

  // Record access; for a value that is not a record, find gives nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The member under `key`, appended as null when absent. The value must be a record.
  Value& operator[](std::string_view key);
  // Sets `key`, keeping its place when held. The value must be a record.
  Value& set(std::string_view key, Value value);
  // Removes `key`; true when it was held.
  bool erase(std::string_view key);

  // Convenience reads for records: the member's text, or `fallback` when the
  // key is absent or not a text.
  std::string_view text_or(std::string_view key, std::string_view fallback = {}) const;
  // The member as a whole number, or `fallback` when absent, null or not a number.
  std::int64_t int_or(std::string_view key, std::int64_t fallback = 0) const;
  // A copy of the member, whatever its kind (a present null stays null), or
  // `fallback` when the key is absent.
  Value value_or(std::string_view key, Value fallback) const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  struct HeapText;
  void destroy() noexcept;
  void copy_from(const Value& other);
  template <class T>
  T payload() const;
  template <class T>
  void set_payload(T value);

  // raw_[0]: kind; raw_[1]: inline text length, or 0xFF for a heap text;
  // raw_[2..15]: inline text; raw_[8..15]: number or pointer otherwise.
  alignas(8) char raw_[16];
};

// The members of a record, in insertion order: their values in one block,
// and their names either in a list of the record's own or, once
// share_keys() has found the same names in the same order before, in a list
// held once for every record that has them (interned lists live as long as
// the process, and there are a bounded number of them). An empty record
// holds no memory. Iterating gives Member views: the name and the value in
// place.
class Object {
 public:
  template <bool Const>
  class Iterator;
  struct Member {
    const Key& key;
    Value& value;
  };
  struct ConstMember {
    const Key& key;
    const Value& value;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  Object() = default;
  Object(std::initializer_list<std::pair<std::string_view, Value>> members);
  Object(const Object& other);
  Object(Object&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  Object& operator=(Object other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~Object();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  void reserve(std::size_t n);
  void shrink_to_fit();

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  Value& operator[](std::string_view key);
  Value& set(std::string_view key, Value value);
  bool erase(std::string_view key);
  // Appends without looking for the key; the caller knows it is new.
  Value& append(std::string_view key, Value value);
  Value& append(Key key, Value value);

  // Holds the names in the one list that records with the same names in the
  // same order share, when they are all system keys: for a record that many
  // others have the names of (a style record, its profile). Never moves the
  // values, and never fails: without the memory for it, the names stay
  // where they are.
  void share_keys() noexcept;

  std::vector<std::string_view> keys() const;

  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;

  friend bool operator==(const Object& a, const Object& b);

 private:
  struct Block;
  friend std::size_t heap_bytes(const Value& value);
  const Key* key_data() const;
  Value* value_data() const;
  // Room for `n` members, the names a list of the record's own.
  void make_room(std::size_t n);
  void own_keys();

  Block* block_ = nullptr;
};

template <bool Const>
class Object::Iterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::conditional_t<Const, ConstMember, Member>;
  using difference_type = std::ptrdiff_t;
  using reference = value_type;
  // What operator-> gives: the view, held for the expression.
  struct pointer {
    value_type view;
    const value_type* operator->() const { return &view; }
  };

  Iterator() = default;
  Iterator(const Key* keys, Value* values, std::size_t at)
      : keys_(keys), values_(values), at_(at) {}
  // A const iterator from a mutable one.
  template <bool C = Const, class = std::enable_if_t<C>>
  Iterator(const Iterator<false>& other)
      : keys_(other.keys_), values_(other.values_), at_(other.at_) {}

  reference operator*() const { return reference{keys_[at_], values_[at_]}; }
  pointer operator->() const { return pointer{**this}; }
  reference operator[](difference_type n) const { return *(*this + n); }
  Iterator& operator++() {
    ++at_;
    return *this;
  }
  Iterator operator++(int) {
    Iterator before = *this;
    ++at_;
    return before;
  }
  Iterator& operator--() {
    --at_;
    return *this;
  }
  Iterator operator--(int) {
    Iterator before = *this;
    --at_;
    return before;
  }
  Iterator& operator+=(difference_type n) {
    at_ = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
    return *this;
  }
  Iterator& operator-=(difference_type n) { return *this += -n; }
  friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
  friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
  friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const Iterator& a, const Iterator& b) {
    return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
  }
  friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
  friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

 private:
  template <bool>
  friend class Iterator;
  const Key* keys_ = nullptr;
  Value* values_ = nullptr;
  std::size_t at_ = 0;
};

using Record = Value;

// The items of one list value, as Value::items() gives them: a plain list's
// items, or a shared list's without the one it leaves out. A view: valid while
// the value it came from is neither changed nor destroyed.
class ListItems {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using pointer = const Value*;
    using reference = const Value&;

    iterator() = default;
    iterator(const Value* at, const Value* skip) : at_(at), skip_(skip) {
      if (at_ != nullptr && at_ == skip_) ++at_;
    }
    const Value& operator*() const { return *at_; }
    const Value* operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      if (at_ == skip_) ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    const Value* at_ = nullptr;
    const Value* skip_ = nullptr;
  };

  ListItems(const Value* first, std::size_t count, const Value* skip)
      : first_(first), count_(count), skip_(skip) {}

  iterator begin() const { return iterator(first_, skip_); }
  iterator end() const { return iterator(first_ + count_, nullptr); }
  std::size_t size() const { return skip_ != nullptr ? count_ - 1 : count_; }
  bool empty() const { return size() == 0; }
  // The item at position `i` (below size()).
  const Value& operator[](std::size_t i) const {
    return first_[skip_ != nullptr && first_ + i >= skip_ ? i + 1 : i];
  }

 private:
  const Value* first_;
  std::size_t count_;
  const Value* skip_;  // the item left out, or nullptr
};

// A list held once and shown by many list values (Value::shared_list).
// Immutable once made; copies share it by reference count, and any thread may
// copy, read or drop its own copies.
class SharedList {
 public:
  explicit SharedList(List items);
  SharedList(const SharedList& other) noexcept;
  SharedList& operator=(SharedList other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedList();

  const List& items() const;

 private:
  friend class Value;
  struct Block;
  Block* block_;
};

// Bytes of heap that `value` holds beyond its own 16 bytes (allocator
// overhead not counted); a shared list counts 0, its items being held once
// elsewhere. For memory measurements.
std::size_t heap_bytes(const Value& value);

}  // namespace local_style_library
