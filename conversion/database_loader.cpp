// The database loader: runs one conversion into the player's SQLite file in a single
// transaction and names the first failing statement by its line in STMT.TXT.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cfenv>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

#include "base/texts.h"
#include "conversion/conversion_steps.h"
#include "conversion/kept_reads.h"
#include "conversion/run_report.h"
#include "conversion/share_wait.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

constexpr int kBusyTimeoutMs = 3000;
constexpr int kBusyStepMs = 10;

// What a load needs, owned by the worker that runs it: a worker given up on (the
// share stopped answering) may come back long after its run.
struct LoadJob {
  std::string path;
  std::string table;
  std::vector<MovieRow> rows;
  bool mayCreate = true;  // false: the database was there at the scan's end, only open it
  // The run gave up on this load: it must end without a commit.
  std::atomic<bool> cancelled{false};
  // The commit was handed to the engine; it went through; the load is over. A stop
  // between the first two cannot say which table the database holds.
  std::atomic<bool> committing{false}, committed{false}, finished{false};
  // When the engine first found the database busy, for the current statement.
  std::chrono::steady_clock::time_point busySince;
  // The database's last-write time after the load, on its file system's clock; 0: unknown.
  int64_t writtenNs = 0;
};

struct SqlError {
  int code;
  std::string message;
};

bool Passes(int rc) {
  int low = rc & 0xFF;
  return low == SQLITE_OK || low == SQLITE_ROW || low == SQLITE_DONE;
}

SqlError MakeError(sqlite3* db, int rc) {
  char text[32];
  std::snprintf(text, sizeof text, "SQLite Error %d", rc);
  std::string message = text;
  if (db != nullptr) message += " - " + Utf8ToCp1252Lossy(sqlite3_errmsg(db));
  return {rc, message};
}

void Check(sqlite3* db, int rc) {
  if (!Passes(rc)) throw MakeError(db, rc);
}

// Runs the one statement of a script line. A line whose text holds a second statement
// (a table name bringing its own SQL) runs nothing: no setting may add a statement.
void ExecuteSqlText(sqlite3* db, const std::string& text) {
  if (db == nullptr) return;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  Check(db, sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size() + 1), &stmt, &tail));
  if (stmt == nullptr) return;
  if (tail != nullptr && *tail != '\0') {
    sqlite3_stmt* second = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &second, nullptr);
    const bool more = rc != SQLITE_OK || second != nullptr;
    sqlite3_finalize(second);
    if (more) {
      sqlite3_finalize(stmt);
      throw SqlError{SQLITE_ERROR, std::string(Text(Tx::MoreThanOneStatement))};
    }
  }
  int rc;
  do rc = sqlite3_step(stmt);
  while (rc == SQLITE_ROW);
  int fin = sqlite3_finalize(stmt);
  if ((rc == SQLITE_OK || rc == SQLITE_DONE) && fin != SQLITE_OK) rc = fin;
  Check(db, rc);
}

// Runs one statement of the script under its line number.
void RunStatement(sqlite3* db, LoadResult& result, const ScriptStatement& statement) {
  result.LineNumber = statement.Line;
  result.CurrentStatement = statement.RunText;
  ExecuteSqlText(db, cp::Cp1252ToUtf8(statement.RunText));
}

// The INSERT of one row as the protocol shows it (Windows-1252).
std::string InsertText(std::string_view table, const MovieRow& row) {
  std::array<std::string, 6> values;
  for (size_t i = 0; i < values.size(); ++i) values[i] = Utf8ToCp1252Lossy(row.values[i]);
  return InsertStatement(table, values);
}

void ThrowIfCancelled(const LoadJob& job) {
  if (job.cancelled) throw SqlError{SQLITE_INTERRUPT, std::string(Text(Tx::LoadCancelled))};
}

// A player reading the catalogue holds it for a moment: wait for it before failing, but
// not once the run gave up on the load, or a commit could still land after it.
// Counted by the clock, not by tries: an engine built without usleep sleeps a whole
// second for each try.
int WaitWhileBusy(void* data, int tries) {
  LoadJob& job = *static_cast<LoadJob*>(data);
  const auto now = std::chrono::steady_clock::now();
  if (tries == 0) job.busySince = now;
  if (job.cancelled || now - job.busySince >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMs));
  return job.cancelled ? 0 : 1;  // given up on while asleep: no second try
}

// Binds each row's values to one prepared INSERT, so no file content can change
// what the statement does.
void InsertRows(sqlite3* db, LoadResult& result, const LoadJob& job) {
  const std::string_view table = job.table;
  const std::vector<MovieRow>& rows = job.rows;
  if (rows.empty()) return;
  std::string sql = cp::Cp1252ToUtf8(InsertTemplate(table));
  sqlite3_stmt* stmt = nullptr;
  result.LineNumber = InsertLineNumber(0);
  result.CurrentStatement = InsertText(table, rows.front());
  Check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt,
                               nullptr));
  if (stmt == nullptr) return;
  try {
    if (sqlite3_bind_parameter_count(stmt) != 6) {
      // The table name brought placeholders of its own: run nothing half-bound.
      throw SqlError{SQLITE_RANGE, "SQLite Error 25 - column index out of range"};
    }
    for (size_t k = 0; k < rows.size(); ++k) {
      ThrowIfCancelled(job);
      result.LineNumber = InsertLineNumber(k);
      const MovieRow& row = rows[k];
      for (int c = 0; c < 6; ++c)
        sqlite3_bind_text(stmt, c + 1, row.values[c].data(),
                          static_cast<int>(row.values[c].size()), SQLITE_STATIC);
      int rc = sqlite3_step(stmt);
      if (!Passes(rc)) {
        result.CurrentStatement = InsertText(table, row);
        SqlError error = MakeError(db, rc);
        throw error;
      }
      sqlite3_reset(stmt);
    }
    result.CurrentStatement = InsertText(table, rows.back());
  } catch (...) {
    sqlite3_finalize(stmt);
    throw;
  }
  Check(db, sqlite3_finalize(stmt));
}

// Before the first connection, whichever comes first.
void InitializeEngine() {
  // No count of the engine's memory: it would take a lock for every allocation.
  static const bool initialized = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)initialized;
}

// The six columns of the catalogue, in order, each of type TEXT.
bool IsCatalogueShape(sqlite3* db, const std::string& table, bool& exists) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "PRAGMA table_info(" + table + ");";
  Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr));
  static const char* const kColumns[] = {"HashCode", "Genre", "Year", "Rating", "Folder", "Timestamp"};
  const auto same = [](const unsigned char* a, const char* b) {
    return a != nullptr && sqlite3_stricmp(reinterpret_cast<const char*>(a), b) == 0;
  };
  size_t n = 0;
  bool shape = true;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (n >= std::size(kColumns) || !same(sqlite3_column_text(stmt, 1), kColumns[n]) ||
        !same(sqlite3_column_text(stmt, 2), "TEXT"))
      shape = false;
    ++n;
  }
  sqlite3_finalize(stmt);
  Check(db, rc);
  exists = n > 0;
  return shape && n == std::size(kColumns);
}

// The database's host path for SQLite. Without one sqlite3_open would quietly make a
// temporary database.
std::string DatabaseHostPath(std::string_view path) {
  std::string hostPath = plat::HostPathUtf8(path);
  if (hostPath.empty())
    throw SqlError{SQLITE_CANTOPEN, "SQLite Error 14 - " + std::string(sqlite3_errstr(SQLITE_CANTOPEN))};
  return hostPath;
}

// A host path as an SQLite URI naming an immutable file.
std::string ImmutableUri(std::string_view hostPath) {
  std::string uri = plat::kWindows ? "file:///" : "file:";
  for (char c : hostPath) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += plat::kWindows && c == '\\' ? '/' : c;
    }
  }
  return uri + "?immutable=1";
}

// The table's rows as they stand, without writing anything: a missing database is not made.
// A database in WAL mode gets the two files beside it that a reader needs unless it is
// opened as immutable, which a preview does where no WAL file holds newer pages.
PreviousTableRecord ReadTable(const std::string& path, const std::string& programTable, bool preview) {
  PreviousTableRecord previous;
  plat::DirEntry entry;
  if (!plat::FindEntry(path, entry)) return previous;
  const bool immutable = preview && !plat::FindEntry(path + "-wal", entry);
  std::fenv_t savedEnvironment;
  std::feholdexcept(&savedEnvironment);
  InitializeEngine();
  sqlite3* db = nullptr;
  try {
    const std::string hostPath = DatabaseHostPath(path);
    const std::string name = immutable ? ImmutableUri(hostPath) : hostPath;
    Check(db, sqlite3_open_v2(name.c_str(), &db,
                              SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0),
                              nullptr));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const std::string table = cp::Cp1252ToUtf8(programTable);
    bool exists = false;
    if (IsCatalogueShape(db, table, exists)) {
      previous.Found = PreviousTableRecord::Shape::Catalogue;
      sqlite3_stmt* stmt = nullptr;
      const std::string sql = "SELECT HashCode, Genre, Year, Rating, Folder, Timestamp FROM " + table + ";";
      Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr));
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        MovieRow& row = previous.Rows.emplace_back();
        for (int c = 0; c < 6; ++c) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          if (text != nullptr) row.values[c].assign(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
        }
      }
      sqlite3_finalize(stmt);
      Check(db, rc);
    } else if (exists) {
      previous.Found = PreviousTableRecord::Shape::Other;
    }
  } catch (const SqlError& e) {
    previous = {};
    previous.ErrorText = e.message;
  }
  sqlite3_close(db);
  std::fesetenv(&savedEnvironment);
  return previous;
}

// The load itself, on a worker; the caller writes the protocol.
LoadResult RunLoad(LoadJob& job) {
  LoadResult result;
  // The engine expects masked floating-point exceptions.
  std::fenv_t savedEnvironment;
  std::feholdexcept(&savedEnvironment);

  InitializeEngine();
  sqlite3* db = nullptr;
  bool failed = false;
  SqlError error{0, {}};
  try {
    const std::string hostPath = DatabaseHostPath(job.path);
    // The connection stays on this one thread: no lock around each call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                      (job.mayCreate ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(hostPath.c_str(), &db, flags, nullptr);
    Check(db, rc);
    sqlite3_busy_handler(db, WaitWhileBusy, &job);
    try {
      const std::array<ScriptStatement, 3> head = ScriptHead(job.table);
      for (size_t i : ScriptHeadRunOrder) RunStatement(db, result, head[i]);
      InsertRows(db, result, job);
      ThrowIfCancelled(job);
      job.committing = true;
      RunStatement(db, result, ScriptCommit(job.rows.size()));
      job.committed = true;
    } catch (const SqlError&) {
      // Leave the file exactly as it was (the close would roll back as well, but
      // only if nothing holds the transaction open).
      if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
      throw;
    }
    sqlite3* closing = db;
    db = nullptr;
    int closeRc = sqlite3_close(closing);
    if (!Passes(closeRc)) throw SqlError{closeRc, MakeError(closing, closeRc).message};
    // Asked here, on the load's worker: the main thread never waits on the share.
    plat::DirEntry written;
    if (plat::FindEntry(job.path, written)) job.writtenNs = written.writeTimeNs;
  } catch (const SqlError& e) {
    failed = true;
    error = e;
  } catch (const std::exception& e) {
    failed = true;
    error = {SQLITE_ERROR, std::string("SQLite Error 1 - ") + e.what()};
  }
  if (db != nullptr) sqlite3_close(db);
  std::fesetenv(&savedEnvironment);
  if (failed) result.ErrorText = error.message;
  job.finished = true;
  return result;
}

}  // namespace

// The load runs on a worker, so a share that stops answering under it can be left with
// Esc or at the deadline like the scan; the worker given up on then rolls back.
const LoadResult& LoadDatabase(ConversionRun& run) {
  auto job = std::make_shared<LoadJob>();
  job->path = run.Input.StartPath + run.Input.DatabaseName;
  job->table = run.Input.Table;
  job->rows = std::move(run.StatementList);
  job->mayCreate = !run.DatabaseFound;
  // The kept file is made ready beside the load; the thread reads only run.Input and
  // run.Kept, which nothing changes before it is joined.
  std::future<KeptFileBody> kept =
      std::async(std::launch::async, [&run] { return PrepareKeptFile(run); });
  std::optional<LoadResult> answer = AskWorker<LoadResult>(run, [job] { return RunLoad(*job); });
  KeptFileBody keptBody = kept.get();
  LoadResult& result = run.Load;
  if (!answer) {
    job->cancelled = true;
    // A commit waiting for a busy database gives up within a step of the busy wait; one
    // that got the database goes through, unless the share holds it.
    for (int i = 0; i < 25 && !job->finished; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(kBusyStepMs));
    run.Stop.CommitHanded = job->finished ? job->committed.load() : job->committing.load();
    result = LoadResult{};
    result.ErrorText = run.Stop.Reason;
    return result;
  }
  run.StatementList = std::move(job->rows);
  result = std::move(*answer);
  if (!result.ErrorText.empty())
    Protocol(run, Text(Tx::LoadErrorLine, {std::to_string(result.LineNumber), result.ErrorText}));
  else
    KeepReads(run, std::move(keptBody), job->writtenNs);
  return result;
}

bool ReadPreviousTable(ConversionRun& run) {
  std::optional<PreviousTableRecord> previous = AskWorker<PreviousTableRecord>(
      run, [path = run.Input.StartPath + run.Input.DatabaseName, table = run.Input.Table,
            preview = run.Input.DryRun] { return ReadTable(path, table, preview); });
  if (!previous) return false;
  run.Previous = std::move(*previous);
  return true;
}

std::string SqliteVersion() { return sqlite3_libversion(); }
