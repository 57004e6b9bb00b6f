// 100,000 style records for the duplicate and index benchmarks, made from the
// record of one analysed fixture style: every record has its own path and
// SHA-256; every tenth is an exact copy of the record before it, every tenth
// (offset five) a variant of the record before it with another CASM chunk.
#pragma once

#include <cstdio>
#include <string>

#include "fixtures/style_records.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace bench_records {

namespace lsl = local_style_library;

inline std::string digest(const char* kind, int n) {
  char text[80];
  std::snprintf(text, sizeof text, "%s%058d", kind, n);
  return text;
}

inline lsl::List make_records(int count, const std::string& scan_root = "/media/usb/Styles") {
  const lsl::Value model = fixtures::analysed_record(fixtures::complete_style());
  lsl::List records;
  records.reserve(count);
  for (int i = 0; i < count; ++i) {
    lsl::Value record = model;
    const int music = i % 10 == 9 || i % 10 == 5 ? i - 1 : i;
    const int bytes = i % 10 == 9 ? i - 1 : i;
    const int behaviour = bytes;
    const std::string name = "Style " + std::to_string(i);
    const std::string sha = digest("a5a5a5", bytes);
    record.set(lsl::key::ID, "local:" + sha);
    record.set(lsl::key::NAME, name);
    record.set(lsl::key::FILENAME, name + ".sty");
    record.set(lsl::key::PATH,
               scan_root + "/Folder " + std::to_string(i / 100) + "/" + name + ".sty");
    record.set(lsl::key::SHA256, sha);
    record.set(lsl::key::SCAN_ROOT, scan_root);
    record.set(lsl::key::MUSICAL_SHA256, digest("b6b6b6", music));
    record.set(lsl::key::BEHAVIOR_SHA256, digest("c7c7c7", behaviour));
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace bench_records
