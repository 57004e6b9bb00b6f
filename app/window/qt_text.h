// UTF-8 texts and QString: the window keeps texts as UTF-8 std::string (the
// catalogue's and the records' form) and converts only where Qt shows them.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "app/window/core_names.h"

namespace app_window {

// The QString of a UTF-8 text.
inline QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The UTF-8 text of a QString.
inline std::string utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace app_window
