// make_movie_tree - writes a movie tree for the conversion benchmark:
//   vorla_bench_tree <folder> <movies>
// Collections of 500 movie folders, each with one 1-2 KB information file in the
// shapes players and scrapers write; 5 % of the folders hold no XML file, some a
// VIEW.XML next to the movie's, some a hidden folder, many names an umlaut.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Names and contents follow from the movie's index alone, with no random source, so the same count
// writes the same tree again. The main loop picks a folder for each index, and remainders of that
// index decide which files it gets and which shape their XML takes. Files already there are
// overwritten but nothing is deleted, so a smaller count in a used folder leaves the earlier
// movies in place.
const char* const kGenres[] = {"Action", "Drama", "Kom\xC3\xB6" "die", "Thriller", "Science Fiction",
                               "Children's", "Dokumentation", "Abenteuer", "Krimi", "Western"};
// A literal is split where a hex digit follows an escape: unsplit, the "e" after \x9F would be
// read as part of the escape.
const char* const kNames[] = {"M\xC3\xBCller", "\xC3\x96lprinz", "Stra\xC3\x9F" "e", "Sommer",
                              "Nacht", "B\xC3\xA4ren", "Winter"};

std::string Genres(unsigned i) {
  // The second genre moves on once every ten movies. Both can be equal: index 3 gives "Thriller"
  // twice.
  std::string a = kGenres[i % 10], b = kGenres[(i / 10 + 3) % 10];
  switch (i % 3) {
    case 0: return "  <genres>\n    <genre>" + a + "</genre>\n    <genre>" + b + "</genre>\n  </genres>\n";
    case 1: return "  <genre>\n    <name>" + a + "</name>\n    <name>" + b + "</name>\n  </genre>\n";
    default: return "  <genres>\n    <genre id=\"" + std::to_string(i % 97) + "\">" + a + "</genre>\n  </genres>\n";
  }
}

std::string Xml(unsigned i) {
  // Odd indexes give a whole number, even ones a decimal: 57 gives "57", 58 gives "8.2".
  std::string rating = i % 2 ? std::to_string(i % 100) : std::to_string(i % 10) + "." + std::to_string(i % 7);
  std::string year = std::to_string(1950 + i % 70);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<movie>\n  <title>Film " +
                     std::to_string(i) + "</title>\n" + Genres(i) + "  <rating>" + rating +
                     "</rating>\n" +
                     (i % 4 ? "  <year>" + year + "</year>\n" : "  <year lang=\"de\">" + year + "</year>\n");
  text += "  <plot>";
  // Targets run from 1024 to 2047 bytes; index 1 gives 1061. The 20 bytes held back in the loop
  // leave room for the closing tags.
  size_t target = 1024 + (i * 37) % 1024;
  while (text.size() + 20 < target) text += "Eine lange Geschichte \xC3\xBC" "ber Menschen. ";
  text += "</plot>\n</movie>\n";
  return text;
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  // A failed open also leaves the stream in a failed state, so this test covers it too.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", p.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <movies>\n", argv[0]);
    return 2;
  }
  fs::path root = argv[1];
  unsigned movies = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  fs::create_directories(root);
  for (unsigned i = 0; i < movies; ++i) {
    fs::path group = root / ("Sammlung " + std::to_string(i / 500));
    std::string name = "Film " + std::to_string(i);
    // Index 7 gives "Ölprinz 7", index 14 "Straße 14"; the number keeps folders with a repeated
    // name apart.
    if (i % 7 == 0) name = std::string(kNames[i / 7 % 7]) + " " + std::to_string(i);
    fs::path folder = group / (name + " (" + std::to_string(1950 + i % 70) + ")");
    fs::create_directories(folder);
    // The skip comes after the folder is created, so indexes 19, 39 and so on leave an empty
    // folder.
    if (i % 20 == 19) continue;  // a folder without XML
    Put(folder / (i % 3 ? "movie.xml" : "MOVIE.XML"), Xml(i));
    // Multiples of 50 are never skipped above, so each gets this second file; index 200 gets the
    // hidden folder as well.
    if (i % 50 == 0) Put(folder / "VIEW.XML", "<view/>\n");
    if (i % 200 == 0) {
      fs::create_directories(folder / ".thumbs");
      Put(folder / ".thumbs" / "cache.xml", Xml(i));
    }
  }
  return 0;
}
