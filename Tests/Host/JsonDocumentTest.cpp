// Lines of JSON paths: the place an error names must be the line where the value is written,
// for values of every kind, for the last value of a line (whose end the parser reads past), and
// for paths that do not exist (the line of the nearest existing parent).
#include "Scene/JsonDocument.h"
#include "Scene/JsonWriter.h"

#include <gtest/gtest.h>

using Yurayu::FInputError;
using Yurayu::FJsonDocument;

namespace
{
const char* const Text = R"({
  "a": 1,
  "b": {
    "c": [10, 20,
          30],
    "d": "text"
  },
  "e": [
    {"f": true},
    {
      "f": null
    }
  ],
  "g": -2.5e3
}
)";
} // namespace

TEST(JsonDocumentTest, LineOfEachPathIsWhereItsValueIsWritten)
{
	const FJsonDocument Doc = FJsonDocument::Parse(Text, "doc.json");
	const std::pair<const char*, int> Cases[] = {
		{"", 1},
		{"/a", 2},
		{"/b", 3},
		{"/b/c", 4},
		{"/b/c/0", 4},
		{"/b/c/1", 4},
		{"/b/c/2", 5},
		{"/b/d", 6},
		{"/e/0", 9},
		{"/e/0/f", 9},
		{"/e/1", 10},
		{"/e/1/f", 11},
		{"/g", 14},
		// Paths that do not exist: their nearest existing parent.
		{"/b/missing", 3},
		{"/e/1/f/deeper", 11},
		{"/e/7", 8},
		{"/nothing", 1},
	};
	for (const auto& [Path, Line] : Cases)
	{
		EXPECT_EQ(Doc.LineOf(FJsonDocument::FPath(Path)), Line) << Path;
	}
}

TEST(JsonDocumentTest, ErrorsNameFilePathLineAndExpectation)
{
	const FJsonDocument Doc = FJsonDocument::Parse(Text, "doc.json");
	try
	{
		Doc.Fail(FJsonDocument::FPath("/e/1/f"), "expected a number");
		FAIL();
	}
	catch (const FInputError& Error)
	{
		EXPECT_EQ(std::string(Error.what()), "doc.json:11: at /e/1/f: expected a number");
		EXPECT_EQ(Error.Line, 11);
		EXPECT_EQ(Error.Path, "/e/1/f");
	}
	EXPECT_THROW(Doc.At(FJsonDocument::FPath("/b/x")), FInputError);
}

TEST(JsonDocumentTest, FaultsFoundWhileParsingNameTheLineAndPathOfTheFault)
{
	struct FCase
	{
		const char* Input;
		int Line;
		const char* Path;
		const char* Expected;
	};
	const FCase Cases[] = {
		{"{\n  \"a\": 1,\n  \"b\": [1, 2,,]\n}", 3, "/b/2", "not valid JSON"},
		{"{\n  \"a\": 1\n  \"b\": 2\n}", 3, "/a", "not valid JSON"},
		{"{\n  \"a\": \"unterminated\n}", 2, "/a", "not valid JSON"},
		{"[\n  {\"a\": [true]},\n  {\"a\": [true, nul]}\n]", 3, "/1/a/1", "not valid JSON"},
		{"", 1, "", "not valid JSON"},
		{"{} {}", 1, "", "not valid JSON"},
		{"{\n  \"a\": 1e999\n}", 2, "/a", "expected a finite number, got 1e999"},
		// The same text earlier in the file (here in a string) is not where the number is.
		{"{\"note\": \"-1e400 is too far\",\n \"a\": [1,\n  {\"b\": -1e400}]}", 3, "/a/1/b",
		 "expected a finite number, got -1e400"},
	};
	for (const FCase& Case : Cases)
	{
		try
		{
			FJsonDocument::Parse(Case.Input, "bad.json");
			ADD_FAILURE() << Case.Input;
		}
		catch (const FInputError& Error)
		{
			EXPECT_EQ(Error.File, "bad.json");
			EXPECT_EQ(Error.Line, Case.Line) << Case.Input << "\n" << Error.what();
			EXPECT_EQ(Error.Path, Case.Path) << Case.Input << "\n" << Error.what();
			EXPECT_NE(Error.What.find(Case.Expected), std::string::npos) << Error.what();
		}
	}
}

TEST(JsonWriterTest, FloatsAreWrittenShortAndReadBackBitForBit)
{
	const float Values[] = {0.1f, 1.0f / 3.0f, -980.0f, 1e-7f, 3.4028235e38f, 16777217.0f, 0.016666668f, -0.0f};
	for (float Value : Values)
	{
		Yurayu::FOrderedJson Json = static_cast<double>(Value);
		const std::string Written = Yurayu::DumpJson(Json, false);
		const float Read = static_cast<float>(nlohmann::json::parse(Written).get<double>());
		EXPECT_EQ(std::memcmp(&Read, &Value, sizeof(float)), 0) << Written;
		EXPECT_LE(Written.size(), 15u) << Written;
	}
	EXPECT_EQ(Yurayu::DumpJson(Yurayu::FOrderedJson(0.1f), false), "0.1");
}
