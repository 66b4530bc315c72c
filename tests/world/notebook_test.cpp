/*
 * Feeds notebook texts held in memory to ReadNotebook and checks the notes, or the error, that
 * come back. One test reads a text in Exult's form, writes the notes out with NotebookFileBytes
 * and reads them again. The other two try the edges of the format: variations that must be taken,
 * and damaged, oversized or unsupported texts that must be refused with a telling message and
 * without touching the caller's notes.
 */
#include "world/notebook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/writers/save_writers.h"

namespace world {
namespace {

// Hands over the bytes with their length, so the reader gets no promise of a terminating zero and
// a text may end anywhere.
bool Read(const std::string& text, std::vector<NotebookNote>* notes, std::string* error) {
  return ReadNotebook(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), notes,
                      error);
}

// Exactly as Exult's notebook writes two notes: the second written by the
// game when flag 57 was set, its text wrapped over lines, with entities.
const char kExults[] =
    "<notebook>\n"
    "<note>\n<time> 0:7:5 </time>\n<place> 2495:332 </place>\n<text>\n"
    "Met Marta at the shop.\n</text>\n</note>\n"
    "<note>\n<time> 2:23:59 </time>\n<place> 3071:0 </place>\n<gflag> 57 </gflag>\n<text>\n"
    "The chest&apos;s key:\nbetween &lt;here&gt; &amp; \"there\",  &quot;X&quot;\n</text>\n"
    "</note>\n</notebook>\n";

TEST(Notebook, ReadsExultsNotebook) {
  std::vector<NotebookNote> notes;
  std::string error;
  ASSERT_TRUE(Read(kExults, &notes, &error)) << error;
  ASSERT_EQ(2u, notes.size());
  EXPECT_EQ(0, notes[0].day);
  EXPECT_EQ(7, notes[0].hour);
  EXPECT_EQ(5, notes[0].minute);
  EXPECT_EQ(2495, notes[0].x);
  EXPECT_EQ(332, notes[0].y);
  // -1 stands for a note without a <gflag>, which keeps it apart from flag 0.
  EXPECT_EQ(-1, notes[0].flag);
  EXPECT_EQ("Met Marta at the shop.", notes[0].text);
  EXPECT_EQ(2, notes[1].day);
  EXPECT_EQ(23, notes[1].hour);
  EXPECT_EQ(59, notes[1].minute);
  EXPECT_EQ(3071, notes[1].x);
  EXPECT_EQ(0, notes[1].y);
  EXPECT_EQ(57, notes[1].flag);
  // Lines joined and blanks gathered, as Exult reads its text back.
  EXPECT_EQ("The chest's key: between <here> & \"there\", \"X\"", notes[1].text);

  // Our writer writes what Exult writes, and reads back the same.
  EXPECT_EQ(std::string(kExults).substr(0, 120),
            NotebookFileBytes({notes[0], notes[1]}).substr(0, 120));
  // The 120 bytes compared above take in the whole first note, which ends at byte 111, and the
  // start of the second. The second note lost its line breaks when it was read, so it is checked
  // by reading it again and not byte by byte.
  std::vector<NotebookNote> again;
  ASSERT_TRUE(Read(NotebookFileBytes(notes), &again, &error)) << error;
  ASSERT_EQ(2u, again.size());
  EXPECT_EQ(notes[1].text, again[1].text);
  EXPECT_EQ(notes[1].flag, again[1].flag);
}

TEST(Notebook, TakesWhatXmlAllowsAroundIt) {
  // A notebook without notes is valid. The second text has a byte order mark, an XML declaration,
  // comments outside and inside a note, a CRLF line end, the place before the time and no <text>
  // at all.
  const std::string cases[] = {
      "<notebook>\n</notebook>\n",
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- notes -->\n<notebook>\r\n<!-- a -->"
      "<note><place>1:2</place><!-- b --><time>1:2:3</time></note></notebook>",
  };
  for (const std::string& text : cases) {
    std::vector<NotebookNote> notes;
    std::string error;
    EXPECT_TRUE(Read(text, &notes, &error)) << text << ": " << error;
  }
}

TEST(Notebook, RefusesWhatIsNotANotebook) {
  // A complete, valid note: where a case uses it, the refusal must come from what surrounds it or
  // from how many there are.
  const std::string note = "<note><time>1:2:3</time><place>4:5</place><text>x</text></note>";
  struct Case {
    std::string text;
    const char* says;
  };
  // Several cases sit just past a limit: hour 24 where 23 is the last, x of 3072 where a world of
  // 192 chunks of 16 tiles ends at 3071, and lengths one byte over the constants. The day of
  // eleven digits does not fit 32 bits.
  const Case cases[] = {
      {"", "its end where a tag should be"},
      {"<config></config>", "<config> where <notebook> should be"},
      {"<notebook>" + note, "its end where a tag should be"},  // truncated
      {"<notebook><note><time>1:2:3</time><place>4:5</place><text>cut",
       "its end where a tag should be"},
      {"<notebook><note><time>1:2:3</time><place>4:5</place><text>a<b>c</b></text></note>"
       "</notebook>",
       "<b> where </text> should be"},  // nested
      {"<notebook><note><note></note></note></notebook>", "a <note> in a note"},
      {"<notebook><note><time>1:2:3</time></note></notebook>", "a note without its place"},
      {"<notebook><note><time>1:2:3</time><time>1:2:3</time></note></notebook>", "a second <time>"},
      {"<notebook><note><time>1:24:0</time><place>4:5</place></note></notebook>",
       "a time '1:24:0'"},
      {"<notebook><note><time>1:2:3</time><place>3072:5</place></note></notebook>",
       "a place '3072:5'"},
      {"<notebook><note><time>-1:2:3</time><place>1:5</place></note></notebook>",
       "a time '-1:2:3'"},
      {"<notebook><note><time>99999999999:2:3</time><place>1:5</place></note></notebook>",
       "a time"},
      {"<!DOCTYPE n [<!ENTITY a \"aaaa\">]><notebook></notebook>", "a document type"},
      {"<notebook><note><time>1:2:3</time><place>1:5</place><text>&a;</text></note></notebook>",
       "an entity other than"},
      {"<notebook><note><time>1:2:3</time><place>1:5</place><text>&#60;</text></note>"
       "</notebook>",
       "an entity other than"},
      {"<notebook><note><time>1:2:3</time><place>1:5</place><text><![CDATA[x]]></text></note>"
       "</notebook>",
       "a CDATA section"},
      {"<notebook><note id=\"1\"></note></notebook>", "a tag other than <name>"},
      {"<notebook/>", "a tag other than <name>"},
      {"<notebook><note><time>1:2:3</time><place>1:5</place><text>a\x01</text></note>"
       "</notebook>",
       "a control byte 1"},
      {"<notebook></notebook><notebook></notebook>", "more after </notebook>"},
      {"<notebook><!-- open", "a comment that never ends"},
      {"<notebook><note><text>" + std::string(kLongestNoteBytes + 1, 'a') + "</text></note>",
       "longer than 64 KB"},
      {std::string(kLargestNotebookBytes + 1, ' '), "more than the 4 MB"},
  };
  // Messages show at most 80 characters of the text, as one case is more than 4 MB long.
  for (const Case& c : cases) {
    // Starts with one note in the vector, so that a reader that cleared or filled it before
    // failing would be noticed.
    std::vector<NotebookNote> notes = {NotebookNote{}};
    std::string error;
    EXPECT_FALSE(Read(c.text, &notes, &error)) << c.text.substr(0, 80);
    EXPECT_NE(std::string::npos, error.find(c.says)) << c.text.substr(0, 80) << ": " << error;
    EXPECT_EQ(1u, notes.size()) << "left as it was";
  }
  // More notes than a notebook holds.
  std::string many = "<notebook>";
  // Running to n <= kMostNotes makes one note too many. At 63 bytes each, 10,001 notes come to
  // about 630 KB, well below the 4 MB limit, so it is the count that is refused.
  for (std::size_t n = 0; n <= kMostNotes; ++n)
    many += note;
  std::vector<NotebookNote> notes;
  std::string error;
  EXPECT_FALSE(Read(many + "</notebook>", &notes, &error));
  EXPECT_NE(std::string::npos, error.find("more than 10000 notes")) << error;
}

}  // namespace
}  // namespace world
