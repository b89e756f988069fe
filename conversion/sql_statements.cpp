// The SQL script of one conversion, defined once: STMT.TXT is written from it and the
// loader runs it, so the line numbers the loader reports are the file's lines.
#include "conversion/conversion_steps.h"

namespace {

constexpr int32_t kFirstInsertLine = 4;

// The CREATE's column list; the loader's form has a blank after each comma, which
// means the same to the engine.
std::string CreateText(std::string_view table, std::string_view separator) {
  std::string text = "CREATE TABLE IF NOT EXISTS " + std::string(table) + " (";
  const char* columns[] = {"HashCode", "Genre", "Year", "Rating", "Folder", "Timestamp"};
  for (size_t i = 0; i < std::size(columns); ++i) {
    if (i != 0) text += separator;
    text.append(columns[i]).append(" TEXT");
  }
  return text + ");";
}

std::string InsertPrefix(std::string_view table) {
  return "INSERT into " + std::string(table) + " Values (";
}

}  // namespace

std::array<ScriptStatement, 3> ScriptHead(std::string_view table) {
  const std::string drop = "DROP TABLE IF EXISTS " + std::string(table) + ";";
  const std::string begin = "BEGIN TRANSACTION RESTOREPOINT;";
  return {{{1, drop, drop}, {2, begin, begin}, {3, CreateText(table, ","), CreateText(table, ", ")}}};
}

int32_t InsertLineNumber(size_t k) { return static_cast<int32_t>(kFirstInsertLine + k); }

ScriptStatement ScriptCommit(size_t rowCount) {
  const std::string commit = "COMMIT TRANSACTION;";
  return {InsertLineNumber(rowCount), commit, commit};
}

namespace {

std::string InsertWith(std::string_view table, const std::array<std::string, 6>& values,
                       std::string (*escape)(std::string_view)) {
  std::string text = InsertPrefix(table);
  for (size_t i = 0; i < values.size(); ++i)
    text.append(i == 0 ? "'" : ",'").append(escape(values[i])).append(1, '\'');
  return text + ");";
}

}  // namespace

std::string InsertStatement(std::string_view table, const std::array<std::string, 6>& values) {
  return InsertWith(table, values, EscapeSqlText);
}

std::string ExactInsertStatement(std::string_view table, const std::array<std::string, 6>& values) {
  return InsertWith(table, values, QuotesDoubled);
}

std::string InsertTemplate(std::string_view table) { return InsertPrefix(table) + "?,?,?,?,?,?);"; }
