// `yurayu describe` is the reference for scene files: every reflected property of the nodes with
// its type, default, category, clamps, edit condition, pin option and tooltip, as the reflection has them.
#include "HostTestSupport.h"

#include <map>
#include <set>

#include "AnimNode_YurayuMeshPhysics.h"
#include "AnimNode_YurayuPhysics.h"
#include "UObject/UnrealType.h"

using namespace YurayuTest;

// Runs `describe` through the host fixture and holds its output against three things: the live
// reflection data, literal values and texts pinned here, and the command's other output form. The
// JSON form carries the exact checks of names, types, defaults and notes, while the text form is
// only searched for substrings. Each test starts its own runs and checks the exit code before
// reading the output, since parsing anything but JSON would throw. The tests pass no results to
// one another, so they can run in any order.
class DescribeCommandTest : public FHostTest
{
};

// Walks the field iterator and the JSON array in step, so entries must come in reflection order as
// well as match in content.
TEST_F(DescribeCommandTest, ListsEveryPropertyOfBothNodesWithTheReflectedMetadata)
{
	for (UScriptStruct* Struct : {FAnimNode_YurayuPhysics::StaticStruct(), FAnimNode_YurayuMeshPhysics::StaticStruct()})
	{
		// The std::string constructor takes char pointers, so these conversions compile only where
		// TCHAR is char.
		const std::string Name(*Struct->GetCPPName());
		// `this->` is needed because the local Run hides the method of that name within its own
		// initialiser.
		const FRunResult Run = this->Run({"describe", Name, "--json"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
		const nlohmann::json Type = nlohmann::json::parse(Run.Out);
		EXPECT_EQ(Type["name"], Name);
		const nlohmann::json& Properties = Type["properties"];
		// Declared outside the loop because its final value is compared with the array's size
		// afterwards.
		size_t Index = 0;
		for (TFieldIterator<FProperty> It(Struct); It; ++It, ++Index)
		{
			const FProperty* Property = *It;
			// Indexing a const JSON array past its end is undefined, so a short list must stop the
			// test here. With four fields reflected and three listed, the fourth pass fails on 3 <
			// 3.
			ASSERT_LT(Index, Properties.size()) << Name;
			const nlohmann::json& Entry = Properties[Index];
			const std::string Where = Name + "::" + std::string(*Property->GetName());
			EXPECT_EQ(Entry["name"], std::string(*Property->GetName())) << Where;
			EXPECT_EQ(Entry["type"], std::string(*Property->GetCPPType())) << Where;
			EXPECT_EQ(Entry["category"], std::string(*Property->GetMetaData(TEXT("Category")))) << Where;
			EXPECT_EQ(Entry["tooltip"], std::string(*Property->GetMetaData(TEXT("ToolTip")))) << Where;
			// Presence is enough here, and a null default counts as present. Values are compared
			// in DefaultsAreTheConstructedValuesWrittenAsSceneFilesWriteThem.
			EXPECT_TRUE(Entry.contains("default")) << Where;
			for (const char* Key : {"ClampMin", "ClampMax", "EditCondition", "InlineEditConditionToggle", "PinHiddenByDefault", "DisplayAfter"})
			{
				if (Property->HasMetaData(Key))
				{
					// Metadata compares as strings: a clamp of "0" must not be written as the
					// number 0.
					EXPECT_EQ(Entry["metadata"][Key], std::string(*Property->GetMetaData(Key))) << Where << " " << Key;
				}
				else
				{
					// A key the property lacks must be left out altogether; an empty string in its
					// place fails.
					EXPECT_FALSE(Entry["metadata"].contains(Key)) << Where << " " << Key;
				}
			}
		}
		// Catches surplus entries, which the loop never reaches: three fields against four entries
		// ends with 3 and 4.
		EXPECT_EQ(Index, Properties.size()) << Name;
	}
}

// The reflected tooltips are the editor's; where a property has none, the host's note must say what
// it means, so that a property added without either fails here.
TEST_F(DescribeCommandTest, EveryPropertyAndEnumValueOfEveryTypeHasATooltipOrANote)
{
	const FRunResult Run = this->Run({"describe", "--json"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	const nlohmann::json Types = nlohmann::json::parse(Run.Out);
	// A lower bound lets types be added freely, yet keeps an empty or truncated list from passing
	// because the loop had little to check.
	ASSERT_GE(Types.size(), 16u);
	std::set<std::pair<std::string, std::string>> Shown; // (name, note) of every entry that shows a note
	for (const nlohmann::json& Type : Types)
	{
		const std::string TypeName = Type["name"];
		// Enums list their entries under "values", other kinds under "properties"; both sorts
		// carry name, tooltip and note.
		const nlohmann::json& Entries = Type["kind"] == "enum" ? Type["values"] : Type["properties"];
		ASSERT_FALSE(Entries.empty()) << TypeName;
		std::string Text;
		for (const nlohmann::json& Entry : Entries)
		{
			const std::string Where = TypeName + "::" + Entry["name"].get<std::string>();
			// A missing explanation is an empty string, not null, because the get<std::string>()
			// calls below throw on any other type.
			ASSERT_TRUE(Entry["note"].is_string()) << Where;
			EXPECT_FALSE(Entry["tooltip"].get<std::string>().empty() && Entry["note"].get<std::string>().empty())
				<< Where << " has neither a tooltip nor a note";
			if (!Entry["note"].get<std::string>().empty())
			{
				Shown.insert({Entry["name"].get<std::string>(), Entry["note"].get<std::string>()});
				// The text form is fetched at the first entry with a note and reused for the rest
				// of the type, sparing a run per entry.
				if (Text.empty())
				{
					const FRunResult Described = this->Run({"describe", TypeName});
					ASSERT_EQ(Described.ExitCode, 0) << Described.Err;
					Text = Described.Out;
				}
				// The note is sought as one unbroken string, so text output that wrapped it over
				// two lines would fail.
				EXPECT_NE(Text.find(Entry["note"].get<std::string>()), std::string::npos) << Where << ": the text omits the note";
			}
		}
	}
}

// The notes are the plain comments above the fields in the plug-in headers: an inherited field shows
// its declaring struct's comment, an enum value its own, and a field with a tooltip keeps the tooltip.
TEST_F(DescribeCommandTest, NotesAreTheHeaderCommentsAboveTheFields)
{
	const FRunResult Run = this->Run({"describe", "--json"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	std::map<std::pair<std::string, std::string>, nlohmann::json> Entries; // (type, field or value) -> entry
	// The parsed array is a temporary that lives only as long as this loop, so the map keeps
	// copies of the entries.
	for (const nlohmann::json& Type : nlohmann::json::parse(Run.Out))
	{
		for (const nlohmann::json& Entry : Type["kind"] == "enum" ? Type["values"] : Type["properties"])
		{
			// The type is part of the key because field names recur: DrivingBone is in both
			// FSphericalLimit and FCapsuleLimit.
			Entries[{Type["name"].get<std::string>(), Entry["name"].get<std::string>()}] = Entry;
		}
	}
	// at() throws for an unknown type or name, so a renamed field fails the test instead of
	// yielding an empty note.
	const auto Note = [&](const char* Type, const char* Name) { return Entries.at({Type, Name})["note"].get<std::string>(); };
	EXPECT_EQ(Note("FYurayuPhysicsSettings", "WorldDampingLocation"),
	          "how little a point follows the component's translation: it moves by the component's movement x (1 - value); "
	          "0 to 1 (values are clamped per bone; 0 moves fully with the component, 1 stays where it was in the world)");
	EXPECT_EQ(Note("FSphericalLimit", "DrivingBone"), Note("FCapsuleLimit", "DrivingBone"));
	// Two empty notes would also be equal; this shows that the shared one has content.
	EXPECT_NE(Note("FSphericalLimit", "DrivingBone").find("component space"), std::string::npos);
	EXPECT_EQ(Note("EPlanarConstraint", "None"), "no planar constraint");
	const nlohmann::json& Radius = Entries.at({"FSphericalLimit", "Radius"});
	EXPECT_EQ(Radius["tooltip"], "Radius of the sphere");
	EXPECT_EQ(Radius["note"], "cm, 0 and above; 0 switches the sphere off; a point is kept this plus its own Radius from the centre");
	// Both nodes declare their shared settings; each declaration carries the same note.
	EXPECT_EQ(Note("FAnimNode_YurayuPhysics", "TeleportRotationThreshold"), Note("FAnimNode_YurayuMeshPhysics", "TeleportRotationThreshold"));
}

TEST_F(DescribeCommandTest, DefaultsAreTheConstructedValuesWrittenAsSceneFilesWriteThem)
{
	const FRunResult Run = this->Run({"describe", "FAnimNode_YurayuPhysics", "--json"});
	ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
	const nlohmann::json Type = nlohmann::json::parse(Run.Out);
	std::map<std::string, nlohmann::json> Defaults;
	for (const nlohmann::json& Property : Type["properties"])
	{
		Defaults[Property["name"].get<std::string>()] = Property["default"];
	}
	// JSON numbers compare by value, so 60 and 60.0 both match. The match is exact, though: a
	// float 0.1 widened to double, 0.10000000149, would not equal the 0.1 expected of Damping
	// below.
	EXPECT_EQ(Defaults["TargetFramerate"], 60);
	EXPECT_EQ(Defaults["TeleportDistanceThreshold"], 300);
	EXPECT_EQ(Defaults["WindScale"], 1);
	EXPECT_EQ(Defaults["bUpdatePhysicsSettingsInGame"], true);
	EXPECT_EQ(Defaults["BoneForwardAxis"], "X_Positive");
	EXPECT_EQ(Defaults["Gravity"], nlohmann::json::parse("[0, 0, 0]"));
	// The map also gives null for a name it does not hold; that RootBone is listed at all rests on
	// the first test.
	EXPECT_TRUE(Defaults["RootBone"].is_null());
	// A struct's default shows all of its fields.
	EXPECT_EQ(Defaults["PhysicsSettings"],
	          nlohmann::json::parse(R"({"Damping": 0.1, "WorldDampingLocation": 0.8, "WorldDampingRotation": 0.8,
	                                    "Stiffness": 0.05, "Radius": 3, "LimitAngle": 0})"));
}

TEST_F(DescribeCommandTest, TextListsTypesAndPropertiesAndAnUnknownTypeIsBadInput)
{
	const FRunResult List = Run({"describe"});
	ASSERT_EQ(List.ExitCode, 0);
	for (const char* Type : {"FAnimNode_YurayuPhysics", "FAnimNode_YurayuMeshPhysics", "FYurayuPhysicsSettings", "FSphericalLimit",
	                         "FCapsuleLimit", "FPlanarLimit", "FBoneChain", "FHorizontalBoneLock", "UYurayuPhysicsLimitsDataAsset",
	                         "EBoneForwardAxis", "EPlanarConstraint"})
	{
		EXPECT_NE(List.Out.find(Type), std::string::npos) << Type;
	}
	const FRunResult Mesh = Run({"describe", "FAnimNode_YurayuMeshPhysics"});
	ASSERT_EQ(Mesh.ExitCode, 0);
	for (TFieldIterator<FProperty> It(FAnimNode_YurayuMeshPhysics::StaticStruct()); It; ++It)
	{
		// The spaces and colon tie the match to a property's own line, so a mention in a tooltip
		// or a longer name with the same ending does not count.
		EXPECT_NE(Mesh.Out.find("  " + std::string(*(*It)->GetName()) + " : "), std::string::npos) << *(*It)->GetName();
	}
	// Matched verbatim, odd wording included; rewording the sentence only here breaks the test.
	EXPECT_NE(Mesh.Out.find("The roots of bone chains, can't be bone is in the same chain."), std::string::npos);

	const FRunResult Unknown = Run({"describe", "FNoSuchType"});
	EXPECT_EQ(Unknown.ExitCode, 1);
	EXPECT_NE(Unknown.Err.find("unknown type \"FNoSuchType\""), std::string::npos) << Unknown.Err;
}

TEST_F(DescribeCommandTest, FindsEngineEnumsTheSettingsUseAndTheSceneFilesNodeTypeNames)
{
	struct FCase
	{
		const char* Asked;
		const char* Described; // the "name" of the description
		std::vector<std::string> Values; // an enum's values, in order
	};
	const FCase Cases[] = {
		{"ESphericalLimitType", "ESphericalLimitType", {"Inner", "Outer"}}, // the engine's, used by sphere limits
		{"EBoneForwardAxis", "EBoneForwardAxis", {"X_Positive", "X_Negative", "Y_Positive", "Y_Negative", "Z_Positive", "Z_Negative"}},
		{"YurayuPhysics", "FAnimNode_YurayuPhysics", {}},
		{"YurayuMeshPhysics", "FAnimNode_YurayuMeshPhysics", {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Asked);
		const FRunResult Run = this->Run({"describe", Case.Asked, "--json"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
		const nlohmann::json Type = nlohmann::json::parse(Run.Out);
		EXPECT_EQ(Type["name"], Case.Described);
		// The node cases leave Values empty and skip this block, as a struct's description lists
		// "properties" instead.
		if (!Case.Values.empty())
		{
			std::vector<std::string> Values;
			for (const nlohmann::json& Value : Type["values"])
			{
				Values.push_back(Value["name"]);
			}
			// Comparing whole vectors checks order and count too, so an extra enumerator fails.
			EXPECT_EQ(Values, Case.Values);
		}
	}
	const FRunResult Listing = this->Run({"describe"});
	// The padding after "enum" is part of the match, so a change to the listing's columns shows up
	// here.
	EXPECT_NE(Listing.Out.find("enum   ESphericalLimitType (engine)"), std::string::npos) << Listing.Out;
	// One letter short of a real name: the command suggests the near match but still exits with 1
	// rather than describing it.
	const FRunResult Misspelt = this->Run({"describe", "ESphericalLimitTyp"});
	EXPECT_EQ(Misspelt.ExitCode, 1);
	EXPECT_NE(Misspelt.Err.find("did you mean \"ESphericalLimitType\"?"), std::string::npos) << Misspelt.Err;
}
