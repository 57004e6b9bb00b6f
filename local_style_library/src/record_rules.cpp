// The rules that say what a record is.
#include "local_style_library/record_rules.h"

#include <string_view>

#include "local_style_library/vocabulary.h"
#include "style_index_internal.h"

namespace local_style_library {
namespace {

std::string_view text_of(const Value* value) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string_view();
}

// As a whole number (floats cut towards zero, true is 1), greater than 0.
bool positive(const Value* value) {
  if (value == nullptr) return false;
  if (value->is_int()) return value->as_int() > 0;
  if (value->is_bool()) return value->as_bool();
  if (value->is_float()) return value->as_float() >= 1.0;
  return false;
}

Quality quality_of(const Value* value) {
  if (value == nullptr || !value->is_string()) return Quality::none;
  const std::string_view text = value->as_string();
  if (text == status::COMPLETE) return Quality::complete;
  if (text == status::LIMITED) return Quality::limited;
  if (text == status::DAMAGED) return Quality::damaged;
  return Quality::other;
}

}  // namespace

bool is_error_record(const Value& record) {
  return record.text_or(key::RECORD_TYPE) == record_type::ERROR_RECORD;
}

bool is_exact_copy(const Value& record) {
  return record.text_or(key::DUPLICATE_KIND) == duplicate_kind::EXACT;
}

RecordKind record_kind(const Value& record) {
  // One pass over the members instead of a lookup per key.
  const Value* type = nullptr;
  const Value* quality = nullptr;
  const Value* kind = nullptr;
  const Value* copies = nullptr;
  const Value* variants = nullptr;
  if (record.is_object()) {
    for (const auto& member : record.as_object()) {
      const std::string_view name = member.key.text();
      if (name.empty()) continue;
      switch (name[0]) {
        case key::RECORD_TYPE[0]:
          if (name == key::RECORD_TYPE) type = &member.value;
          break;
        case key::QUALITY_STATUS[0]:
          if (name == key::QUALITY_STATUS) quality = &member.value;
          break;
        case key::DUPLICATE_KIND[0]:
          if (name == key::DUPLICATE_KIND) {
            kind = &member.value;
          } else if (name == key::DUPLICATE_COUNT) {
            copies = &member.value;
          }
          break;
        case key::VARIANT_COUNT[0]:
          if (name == key::VARIANT_COUNT) variants = &member.value;
          break;
        default:
          break;
      }
    }
  }
  RecordKind result;
  result.error_record = text_of(type) == record_type::ERROR_RECORD;
  result.exact_copy = text_of(kind) == duplicate_kind::EXACT;
  result.has_copies = positive(copies);
  result.variant = positive(variants);
  result.quality = quality_of(quality);
  return result;
}

std::string stored_quality_status(const Value& record) { return _upgraded_quality(record).first; }

}  // namespace local_style_library
