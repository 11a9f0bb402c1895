// The ASCII dialog plug-in as the host sees it: the module is loaded with
// dlopen, initialised with its class model, and driven through a small host
// that keeps blank lines the way the environment does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "dialogs/plugins/classmodel/tests/pluginhost.h"
#include "language/charset.h"
#include "tests/support/testsupport.h"

namespace {

int convert(int from, int to, char* buffer, int length) {
  if (length < 0) return -1;
  return yq__charset_map(from, to, buffer, static_cast<size_t>(length));
}

class Plugtext : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves every symbol when the module opens, so an unresolved one fails here and
    // not in the middle of a test; the handle is shared by every test of the suite.
    module_ = dlopen(PLUGTEXT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
  }
  // Checked again for each test because a failed assertion in SetUpTestSuite only leaves that
  // function; without this check each test would go on with a null handle.
  void SetUp() override { ASSERT_NE(module_, nullptr); }
  // A fresh initialisation; `setup` fills the profile first.
  template <typename F>
  void init(F setup) {
    // Receives the reason testhost::start gives when it returns null, so the assertion below can
    // print it.
    std::string why;
    host_ = testhost::start(
        module_, PLUGTEXT_FIXTURES,
        [&](testhost::Host& host) {
          // These settings are made before `setup` runs, so a test's own setup sees them and may
          // still change them.
          host.pending_blanks = true;
          // Installs the conversion above, so texts are turned from QX Roman-8 into ISO 8859-1 and
          // back; without it text_make_codes would keep every byte as it is, and the character set
          // tests would see the raw bytes.
          host.desc()->Host.ConvertCharset = &convert;
          setup(host);
        },
        &why);
    ASSERT_NE(host_, nullptr) << why;
    // Read again after each init because host_ is replaced by every call.
    desc_ = host_->desc();
  }
  void init() {
    init([](testhost::Host&) {});
  }
  // Each load reads "in.dlg" from the host's file map, so the text stored here is exactly what the
  // next load sees.
  int load_text(const std::string& text) {
    host_->files["in.dlg"] = text;
    return host_->load("in.dlg");
  }
  // The expectation reports the message and its line, but the save still runs, so a failed load
  // shows up both as a failed expectation and as a wrong result.
  std::string copy_text(const std::string& text) {
    EXPECT_EQ(load_text(text), 0) << host_->last_error() << " line " << host_->last_error_line();
    return host_->save();
  }
  std::string error() const { return host_->last_error(); }

  // Static so that every test, and the PlugtextRefusals subclass, shares the one handle opened in
  // SetUpTestSuite.
  static void* module_;
  PluginDesc* desc_ = nullptr;
  std::unique_ptr<testhost::Host> host_;
};

void* Plugtext::module_ = nullptr;

TEST_F(Plugtext, DescriptorAndCallbacks) {
  init();
  EXPECT_EQ(desc_->Version, 8);
  EXPECT_EQ(desc_->Number, 200);
  EXPECT_STREQ(desc_->Category, "DLG");
  EXPECT_STREQ(desc_->Ident, "ide-plugtext");
  EXPECT_STREQ(desc_->Description, "ASCII DLG Plug-In");
  EXPECT_STREQ(desc_->Revision, "3.0.5.1");
  EXPECT_STREQ(desc_->Date, "Jul  7 2001");
  EXPECT_STREQ(desc_->Module, PLUGTEXT_MODULE);
  EXPECT_STREQ(desc_->FilterTitle, "ASCII DLG Files");
  EXPECT_STREQ(desc_->DefaultType, "ASCII DLG File");
  // The ".form" type is import only, so its Load is set while all four writer callbacks stay null;
  // the ".dlg" type carries BeginObj for saving.
  ASSERT_EQ(desc_->NumFileTypes, 2);
  EXPECT_STREQ(desc_->FileTypes[0].Name, "ASCII DLG File");
  EXPECT_STREQ(desc_->FileTypes[0].Ext, ".dlg");
  EXPECT_EQ(desc_->FileTypes[0].Kind, PLUGIN_FT_SOURCE);
  EXPECT_NE(desc_->FileTypes[0].BeginObj, nullptr);
  EXPECT_STREQ(desc_->FileTypes[1].Name, "QX Varnica FORM File");
  EXPECT_STREQ(desc_->FileTypes[1].Ext, ".form");
  EXPECT_EQ(desc_->FileTypes[1].Kind, PLUGIN_FT_IMPORT);
  EXPECT_NE(desc_->FileTypes[1].Load, nullptr);
  EXPECT_EQ(desc_->FileTypes[1].BeginObj, nullptr);
  EXPECT_EQ(desc_->FileTypes[1].EndObj, nullptr);
  EXPECT_EQ(desc_->FileTypes[1].WriteAttr, nullptr);
  EXPECT_EQ(desc_->FileTypes[1].WriteLine, nullptr);
  auto setup = reinterpret_cast<SetupPluginFn>(dlsym(module_, "SetupPlugin"));
  ASSERT_NE(setup, nullptr);
  setup();  // a host without an application window: nothing is shown, nothing waits
  EXPECT_EQ(dlsym(module_, "text_load"), nullptr) << "only GetPlugin, InitPlugin and SetupPlugin are exported";

  int w = 0, h = 0;
  // MaxRootSize reports success as 1 and fills in the largest root size, 80 by 24.
  EXPECT_EQ(desc_->Plugin.MaxRootSize(&w, &h), 1);
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 24);
  prop_def def{};
  def.kind = PROP_KIND_NATIVE;
  // Of these native kinds only 11 and 17 have a value text, "1"; the others give null.
  for (int native : {6, 10, 11, 15, 17}) {
    def.native = native;
    const char* text = desc_->Plugin.ValueText(obj_hndl{}, &def);
    if (native == 11 || native == 17)
      EXPECT_STREQ(text, "1") << native;
    else
      EXPECT_EQ(text, nullptr) << native;
  }
  // sizeof a - 1 leaves out the terminating NUL, so the length passed is 9; the name is changed in
  // place, the blank becoming an underscore and the first letter upper case.
  char a[] = "my button";
  EXPECT_EQ(desc_->Plugin.CheckIdentifier(a, static_cast<int>(sizeof a - 1)), 0);
  EXPECT_STREQ(a, "My_button");
  // Only the first letter of the path is raised: "dlg.ok" becomes "Dlg.ok", and the segment after
  // the dot keeps its case.
  char c[] = "dlg.ok";
  EXPECT_EQ(desc_->Plugin.CheckPath(c, static_cast<int>(sizeof c - 1)), 0);
  EXPECT_STREQ(c, "Dlg.ok");
}

TEST_F(Plugtext, LoadSetsOptionsReferenceFontAndObjectFlags) {
  init();
  ASSERT_EQ(load_text("Dialog d {\n StaticText s {\n }\n}\n"), 0) << error();
  // Options 22 and one level are what text_begin_load sets on the load context before reading.
  EXPECT_EQ(host_->ctx()->Options, 22);
  EXPECT_EQ(host_->ctx()->Levels, 1);
  // Exactly one font is registered, the reference font that text_reference_font hands to the host.
  ASSERT_EQ(host_->fonts.size(), 1u);
  EXPECT_EQ(host_->fonts[0].face, "ANSI_FIXED_FONT");
  testhost::Obj* d = host_->find("d");
  testhost::Obj* s = host_->find("d.s");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(s, nullptr);
  // The root Dialog is created as container and root, the StaticText only with F19; both get
  // designer flag 27 from text_object_made.
  EXPECT_EQ(d->flags, OBJ_CREATE_CONTAINER | OBJ_CREATE_ROOT | OBJ_CREATE_F19);
  EXPECT_EQ(s->flags, OBJ_CREATE_F19);
  EXPECT_EQ(d->flag27, 1);
  EXPECT_EQ(d->flag28, 1);
  EXPECT_EQ(s->flag27, 1);
  // Font 1 is the id the host gave the reference font; text_object_made sets it only on
  // containers, so the StaticText keeps 0.
  EXPECT_EQ(d->font, 1) << "a container gets the reference font";
  EXPECT_EQ(s->font, 0);
  // "~Dialog" is the class default made by text_begin_load: it is created without a window and
  // without F19, yet it still receives the reference font.
  testhost::Obj* def = host_->find("~Dialog");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->flags & (OBJ_CREATE_NOWND_F21 | OBJ_CREATE_F19), OBJ_CREATE_NOWND_F21);
  EXPECT_EQ(def->font, 1);
}

// Each layout maps to the profile keys "Indent" and "BlankLines"; -1 leaves a key out of the
// profile.
struct Layout {
  int indent;  // -1: absent from the profile
  int blank_lines;
  const char* golden;
};

// Golden copies for each layout; copying a copy changes nothing.
TEST_F(Plugtext, GoldenRoundTrips) {
  // {-3, 0} shares the golden of indent 1: text_read_settings keeps 1 for a negative value, so its
  // output equals that of the default indent with no blank lines.
  const Layout layouts[] = {{-1, -1, "basic-1-1"}, {0, 0, "basic-0-0"}, {0, 1, "basic-0-1"},
                            {3, 0, "basic-3-0"},   {3, 1, "basic-3-1"}, {-3, 0, "basic-1-0"}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.golden);
    init([&](testhost::Host& h) {
      if (l.indent != -1) h.profile["Indent"] = l.indent;
      if (l.blank_lines != -1) h.profile["BlankLines"] = l.blank_lines;
    });
    std::string path = std::string(PLUGTEXT_FIXTURES) + "/" + l.golden + ".golden";
    ASSERT_EQ(host_->load("basic.dlg"), 0) << error() << " line " << host_->last_error_line();
    std::string first = host_->save();
    // With VARNICA_UPDATE_GOLDEN set, the golden file is rewritten from this run before the
    // comparison, which then passes by construction.
    if (std::getenv("VARNICA_UPDATE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << first;
    EXPECT_EQ(first, vtest::read_file(path));
    // A second copy must be identical: the writer's own output is a fixed point of load and save.
    EXPECT_EQ(copy_text(first), first);
  }
}

TEST_F(Plugtext, ValuesReadAsTheirKindsAndCharacterSet) {
  init();
  ASSERT_EQ(host_->load("basic.dlg"), 0) << error();
  const testhost::Attr* title = host_->attr("main", "title");
  ASSERT_NE(title, nullptr);
  // `store` holds the value after the character set conversion, while `text` keeps the symbol
  // written in the file (TITLE), which a save writes back.
  EXPECT_EQ(title->store,
            "Caf\xe9 \xa3"
            "5")
      << "Roman-8 bytes read as ISO 8859-1";
  EXPECT_EQ(title->text, "TITLE");
  const testhost::Attr* w = host_->attr("main", "w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->val.data.num, 40);
  EXPECT_EQ(w->text, "WIDTH");
  ASSERT_NE(host_->attr("main", "tabs[1]"), nullptr);
  EXPECT_EQ(host_->attr("main", "tabs[1]")->val.data.num, 16);
  const testhost::Attr* grid = host_->attr("main", "grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(grid->def.flags & PROP_F_STAR_KIND, 0u);
  EXPECT_EQ(host_->attr("main.label", "text")->store,
            "Gr\xdf"
            "e a#b");
  bool width_defined = false;
  // WIDTH must appear as a constant of group 2; the loop ORs over all constants, so their order
  // does not matter.
  for (const testhost::Const& c : host_->consts) width_defined = width_defined || (c.name == "WIDTH" && c.group == 2);
  EXPECT_TRUE(width_defined);
}

// Template files are read before each load: their objects and symbols can be
// used, nothing of them is written.
TEST_F(Plugtext, TemplateFilesComeFirstAndStayOut) {
  init([](testhost::Host& h) {
    // The test host keys its profile texts as section, backslash, key; entries run from "1" up to
    // "Total", as text_template_count reads them.
    h.profile_text["TemplateFiles\\Total"] = "2";
    h.profile_text["TemplateFiles\\1"] = "base.tdlg";
    h.profile_text["TemplateFiles\\2"] = "second.tdlg";
  });
  ASSERT_EQ(host_->load("usesbase.dlg"), 0) << error() << " line " << host_->last_error_line();
  testhost::Obj* copy = host_->find("copy");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->tmpl, nullptr);
  // The object `copy` is made from Base, which comes from base.tdlg and not from the loaded file.
  EXPECT_EQ(copy->tmpl->path, "Base");
  EXPECT_EQ(host_->attr("copy", "title")->store, "OK");
  EXPECT_EQ(host_->attr("copy", "h")->val.data.num, 7);
  EXPECT_FALSE(host_->find("Base")->written);
  // Base is not marked written, so only `copy` is saved, its values as the symbols OKTEXT and
  // HEIGHT; the leading line feed is the default blank line before each object, and the single
  // blank is the default indent.
  EXPECT_EQ(host_->save(), "\nBase copy {\n .title = OKTEXT\n .h = HEIGHT\n}\n");

  init([](testhost::Host& h) {
    h.profile_text["TemplateFiles\\Total"] = "2";
    h.profile_text["TemplateFiles\\1"] = "base.tdlg";
    h.profile_text["TemplateFiles\\2"] = "nowhere.tdlg";
  });
  // A missing one ends the load, said once, without the host's box: a
  // dialog read without its templates would be saved without them.
  EXPECT_EQ(load_text("Base copy {\n .title = OKTEXT\n}\n"), -1);
  // The message names the template file that could not be opened.
  EXPECT_EQ(error(), "Unable to open dialog template file\nnowhere.tdlg");
  EXPECT_EQ(host_->errors.size(), 1u);
  // Every recorded Open of nowhere.tdlg must carry the quiet option; the loop checks nothing if no
  // such Open was recorded.
  for (const auto& [name, options] : host_->opens) {
    if (name == "nowhere.tdlg") {
      EXPECT_NE(options & PLOAD_OPTION_QUIET_OPEN, 0) << "the host's box comes too";
    }
  }
  // No object of the dialog itself exists, so the failed template ended the load before the main
  // file's object was built.
  EXPECT_EQ(host_->find("copy"), nullptr);
}

TEST_F(Plugtext, DefinesSurviveASaveAndIncludedOnesStayOut) {
  init();
  host_->files["inc.dlg"] = "# included\nBORDER = 2\n";
  const std::string src =
      "include \"inc.dlg\"\n"
      "NAME = \"x\"   # a text\n"
      "SAME = NAME\n"
      "\n"
      "Dialog d {\n"
      " .title = SAME\n"
      " .w = BORDER\n"
      "}\n";
  // The include, the defines with their comment and the blank line come back byte for byte; BORDER
  // stays in inc.dlg and is not written into the copy.
  EXPECT_EQ(copy_text(src), src);
}

// "?name" opens a file that may be missing: the plug-in asks the host for a
// quiet Open, skips the file when it cannot be opened, and its other Opens
// stay ordinary.
TEST_F(Plugtext, AnOptionalIncludeOpensQuietlyAndIsSkippedWhenMissing) {
  init();
  host_->files["inc.dlg"] = "BORDER = 2\n";
  // The "?" is stripped before the Open, so the host sees "none.dlg"; its failure is skipped
  // without a message, as the empty errors list shows.
  ASSERT_EQ(
      load_text("include \"?none.dlg\"\ninclude \"?inc.dlg\"\ninclude \"inc.dlg\"\nDialog d {\n .w = BORDER\n}\n"), 0)
      << error();
  EXPECT_TRUE(host_->errors.empty());
  std::vector<std::pair<std::string, bool>> quiet;
  for (const auto& [name, options] : host_->opens)
    if (name != "in.dlg") quiet.emplace_back(name, (options & PLOAD_OPTION_QUIET_OPEN) != 0);
  // inc.dlg is opened twice: quietly for "?inc.dlg", then as an ordinary Open for the plain
  // include.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"none.dlg", true}, {"inc.dlg", true}, {"inc.dlg", false}};
  EXPECT_EQ(quiet, expected);
  // The quiet option is set only for each optional Open and is not left behind in the context's
  // Options.
  EXPECT_EQ(host_->ctx()->Options & PLOAD_OPTION_QUIET_OPEN, 0);
}

struct Refusal {
  const char* text;
  int line;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.message; }

class PlugtextRefusals : public Plugtext, public ::testing::WithParamInterface<Refusal> {};

TEST_P(PlugtextRefusals, EndTheLoadWithTheirMessageAndLine) {
  const Refusal& r = GetParam();
  init();
  host_->files["one.dlg"] = "include \"two.dlg\"\n";
  host_->files["two.dlg"] = "\ninclude \"three.dlg\"\n";
  host_->files["three.dlg"] = "X = 1\n";
  EXPECT_EQ(load_text(r.text), -1);
  EXPECT_EQ(error(), r.message);
  EXPECT_EQ(host_->last_error_line(), r.line);
  // Each refusal ends the load with a single message and no second report from the host.
  EXPECT_EQ(host_->errors.size(), 1u) << "one message only";
}

// Each entry holds the source, the line the error must name, and the message the host must show.
INSTANTIATE_TEST_SUITE_P(
    Table, PlugtextRefusals,
    ::testing::Values(
        Refusal{"Dialog d {\n .title = \"open\n}\n", 2, "Missing quote"},
        Refusal{"Dialog a { StaticText b {\n}\n}\n}\n", 4, "Extra '}'"},
        Refusal{"Dialog d {\n", 1, "Missing '}', level = 1"},
        Refusal{"Dialog a {\n Dialog b {\n Dialog c {\n Dialog d {\n Dialog e {\n Dialog f {\n Dialog g {\n"
                " Dialog h {\n Dialog i {\n",
                9, "Nesting to deep, MAX_DEPTH is 8"},
        Refusal{"include \"one.dlg\"\n", 2, "include: File nesting too deep"},
        Refusal{"include \"nothere.dlg\"\n", 1, "Unable to open include file:\nnothere.dlg"},
        Refusal{"Dialog {\n", 1, "Object name expected:\nUnexpected token 0x7b"},
        Refusal{"= 1\n", 1, "Identifier expected:\nUnexpected token 0x3d"},
        Refusal{"Dialog d\n.w = 1\n", 2, "'{' expected"}, Refusal{"Dialog d {\n .tabs[1 = 2\n}\n", 2, "']' expected"},
        Refusal{"Dialog d {\n .w 2\n}\n", 2, "'=' expected"},
        Refusal{"Dialog d {\n .w = {\n}\n", 2, "Constant or symbolic value expected"},
        Refusal{"A = }\n", 1, "define: Constant or symbolic value expected"},
        Refusal{"Dialog d {\n .w = NOWHERE\n}\n", 2, "Symbolic value not found:\nNOWHERE"},
        Refusal{"\nA = 4294967296\n", 2, "Numeric constant is too large:\n4294967296"},
        Refusal{"Window w {\n}\n", 1, "Unable to locate object:\nPath=\"w\""},
        Refusal{"Dialog d {\n .colour = 1\n}\n", 2, "Attribute not recognized:\nPath=\"d.colour\""},
        Refusal{"Dialog d {\n .w = \"wide\"\n}\n", 2, "Attribute data type mismatch:\nPath=\"d.w\""},
        // tabs is an int[4]: the designer's elements are 1 to 4, and a
        // file may start at 0.
        Refusal{"Dialog d {\n .tabs[0] = 1\n .tabs[-1] = 2\n}\n", 3, "Attribute index expected"},
        Refusal{"Dialog d {\n .tabs[4] = 1\n .tabs[5] = 2\n}\n", 3, "Attribute index expected"},
        Refusal{"Dialog d {\n .tabs[1000000] = 2\n}\n", 2, "Attribute index expected"},
        Refusal{"Dialog d {\n}\nDialog d {\n}\n", 3, "Object with same name does already exist:\nPath=\"d\""},
        Refusal{"StaticText s {\n}\n", 1, "Invalid root object:\nPath=\"s\""}));

TEST_F(Plugtext, AMegabyteLineIsRefusedAtItsLine) {
  init();
  EXPECT_EQ(load_text("Dialog d {\n # " + std::string(1 << 20, 'x') + "\n}\n"), -1);
  EXPECT_EQ(error(), "Line is too long (more than 65536 characters)");
  EXPECT_EQ(host_->last_error_line(), 2);
}

// Texts that a ".dlg" string cannot carry fail the save with the
// attribute's name; nothing changed is written. (A character QX Roman-8
// lacks is refused as the user enters it; in the model it is one that a
// byte without an ISO 8859-1 counterpart was read as, and goes back to it:
// Plugtext.EveryByteOfATextReadsAndWritesBack.)
TEST_F(Plugtext, TextsTheFileCannotCarryFailTheSave) {
  // A double quote inside a text and a line feed: neither can appear in a ".dlg" string, which has
  // no escapes.
  const char* bad[] = {"\"say \"hi\"\"", "\"two\nlines\""};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    init();
    ASSERT_EQ(load_text("Dialog d {\n .title = \"ok\"\n}\n"), 0) << error();
    testhost::Obj* d = host_->find("d");
    ASSERT_NE(d, nullptr);
    for (testhost::Attr& a : d->attrs)
      if (a.name == "title") a.text = text;
    // The test host returns "<save failed>" when the plug-in's save fails, so nothing partial is
    // written.
    EXPECT_EQ(host_->save(), "<save failed>");
    EXPECT_NE(error().find("attribute \"title\""), std::string::npos) << error();
  }
}

// Every byte of a text but the quote, the line feed and NUL reads into the
// designer and is written back as it was, with the host's conversion of
// QX Roman-8 and ISO 8859-1, whose tables lose the bytes 80-9F and some of
// A0-FF: those read as characters that no Roman-8 code converts to, and
// a code that converts both ways keeps the tables' conversion.
TEST_F(Plugtext, EveryByteOfATextReadsAndWritesBack) {
  init();
  std::string bytes;
  // 253 bytes: 1 to 255 without the quote and the line feed; NUL is left out as well.
  for (int c = 1; c < 256; ++c)
    if (c != '"' && c != '\n') bytes += static_cast<char>(c);
  const std::string src = "\nDialog d {\n .title = \"" + bytes + "\"\n}\n";
  ASSERT_EQ(load_text(src), 0) << error();
  const std::string model = host_->attr("d", "title")->store;
  ASSERT_EQ(model.size(), bytes.size());
  // As many distinct characters as bytes means no two bytes were read as the same character, so
  // each one can be written back.
  std::set<char> seen(model.begin(), model.end());
  EXPECT_EQ(seen.size(), model.size()) << "two bytes read as one character";
  EXPECT_EQ(model.substr(0, 0x7f - 1), bytes.substr(0, 0x7f - 1)) << "ASCII as it is";
  // 0xC5 stands after 0xC5 - 1 bytes, less the quote and the line feed.
  EXPECT_EQ(model[0xc5 - 3], '\xe9') << "e acute in Roman-8, as the tables convert it";
  // The whole source, every byte of the text included, must be written back unchanged.
  EXPECT_EQ(host_->save(), src);
}

// A FORM import builds one dialog with its texts and fields; the ".dlg" it
// saves loads and saves as a fixed point.
TEST_F(Plugtext, FormImportBuildsADialog) {
  init();
  ASSERT_EQ(host_->load("form20.form", 1), 0) << error();
  EXPECT_EQ(host_->ctx()->Options, 22);
  testhost::Obj* dialog = host_->find("Untitled1");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cls->name, std::string("Dialog"));
  EXPECT_EQ(host_->attr("Untitled1", "w")->val.data.num, 80);
  EXPECT_EQ(host_->attr("Untitled1", "h")->val.data.num, 22);
  // Objects are named St_, If_ and Of_ with numbers counted per kind in layout order; St_1 is the
  // first static text, at x 3.
  EXPECT_EQ(host_->attr("Untitled1.St_1", "text")->store, "Customer 'Orders'");
  EXPECT_EQ(host_->attr("Untitled1.St_1", "x")->val.data.num, 3);
  EXPECT_EQ(host_->attr("Untitled1.St_7", "text")->store, "\xea\xf4 plain") << "Roman-8 0xC1 and 0xC2 in ISO 8859-1";
  // The layout yields nine static texts, so there is no tenth.
  EXPECT_EQ(host_->find("Untitled1.St_10"), nullptr);
  // An input field's maxchars equals its width of 20 cells; the output field gets a width but no
  // maxchars.
  EXPECT_EQ(host_->attr("Untitled1.If_1", "maxchars")->val.data.num, 20);
  EXPECT_EQ(host_->attr("Untitled1.If_2", "w")->val.data.num, 5);
  EXPECT_EQ(host_->attr("Untitled1.If_2", "fgc")->val.data.num, 1);
  EXPECT_EQ(host_->attr("Untitled1.Of_1", "w")->val.data.num, 10);
  EXPECT_EQ(host_->attr("Untitled1.Of_1", "maxchars"), nullptr);
  EXPECT_EQ(host_->find("Untitled1.Of_2"), nullptr) << "the output field on an input cell";
  EXPECT_EQ(host_->find("Untitled1.St_1")->flags, OBJ_CREATE_F19);
  std::string saved = host_->save();
  // rfind with position 0 returns 0 only when `saved` begins with this prefix.
  EXPECT_EQ(saved.rfind("\nDialog Untitled1 {\n .w = 80\n .h = 22\n", 0), 0u) << saved;
  EXPECT_EQ(copy_text(saved), saved);
}

TEST_F(Plugtext, HostileFormFilesAreNotFormFiles) {
  // form_parse returns FORM_NOT_FORM for both of these fixture files.
  for (const char* name : {"short.form", "nonl.form"}) {
    SCOPED_TRACE(name);
    init();
    EXPECT_EQ(host_->load(name, 1), -1);
    EXPECT_EQ(error(), "This is not a FORM file.");
    EXPECT_EQ(host_->last_error_line(), 1);
    EXPECT_EQ(host_->find("Untitled1"), nullptr);
  }
}

TEST_F(Plugtext, ExamplesLoad) {
  // Indent 2 because sample.dlg is kept in the writer's own form with that indent, which the
  // comparison below depends on.
  init([](testhost::Host& h) { h.profile["Indent"] = 2; });
  // From here on, file names are looked up in the examples directory.
  host_->base_dir = PLUGTEXT_EXAMPLES;
  ASSERT_EQ(host_->load("sample.dlg"), 0) << error() << " line " << host_->last_error_line();
  std::string first = host_->save();
  EXPECT_EQ(first, vtest::read_file(std::string(PLUGTEXT_EXAMPLES) + "/sample.dlg"))
      << "the sample is in the writer's form";
  host_->files["copy.dlg"] = first;
  ASSERT_EQ(host_->load("copy.dlg"), 0) << error();
  EXPECT_EQ(host_->save(), first);
  // The same host, without a new init, then imports the sample ".form".
  ASSERT_EQ(host_->load("sample.form", 1), 0) << error();
  EXPECT_NE(host_->find("Untitled1.If_2"), nullptr);
}

}  // namespace
