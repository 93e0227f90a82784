// The limits data asset as a file: saved, loaded (also in a fresh process) and used by a node,
// it gives the same simulation as the asset it was saved from.
#include "AnimNode_YurayuPhysics.h"
#include "TestSkeleton.h"
#include "YurayuPhysicsLimitsDataAsset.h"

#include "Animation/AnimHostRuntime.h"
#include "UObject/AssetFile.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
	namespace fs = std::filesystem;
	// The fixed step together with the 120 frames below gives two seconds of motion. Both runs of
	// a comparison must use the same values, since their points are compared exactly.
	constexpr float Dt = 1.0f / 60.0f;
	constexpr int32 Frames = 120;

	// Add returns the new bone's index, which becomes the next bone's parent: Root is 0, Head 1
	// and Hair0 to Hair5 are 2 to 7. In the reference pose each hair bone lies 4 forward and 4
	// down from its parent, so Hair0 stands at (4, 0, 156) and Hair5 at (24, 0, 136), below the
	// plane authored at 138.
	FReferenceSkeleton MakeSkeleton()
	{
		YurayuTest::FTestSkeletonBuilder Builder;
		Builder.Add(FName(TEXT("Root")), INDEX_NONE, FTransform::Identity);
		Builder.Add(FName(TEXT("Head")), 0, FTransform(FVector(0.0f, 0.0f, 160.0f)));
		int32 Parent = 1;
		for (int32 Index = 0; Index < 6; ++Index)
		{
			Parent = Builder.Add(FName(*FString::Printf("Hair%d", Index)), Parent, FTransform(FVector(4.0f, 0.0f, -4.0f)));
		}
		return Builder.Get();
	}

	// The tests fill the record arrays directly, so the asset has to be told through an edit
	// event. The property is looked up by name and also set as the active member, so the event
	// says which array changed.
	void NotifyEdited(UYurayuPhysicsLimitsDataAsset& Asset, const TCHAR* ArrayName)
	{
		FProperty* Property = UYurayuPhysicsLimitsDataAsset::StaticClass()->FindPropertyByName(FName(ArrayName));
		FPropertyChangedEvent Event(Property, EPropertyChangeType::ValueSet);
		Event.SetActiveMemberProperty(Property);
		Asset.PostEditChangeProperty(Event);
	}

	// A head sphere, a shoulder capsule and a floor plane, all on bones of the body.
	UYurayuPhysicsLimitsDataAsset* MakeAuthoredAsset()
	{
		// The counter gives each asset a package of its own, so assets with the same object name
		// do not meet in one package and a save covers just one of them.
		static int32 Counter = 0;
		UYurayuPhysicsLimitsDataAsset* Asset = NewObject<UYurayuPhysicsLimitsDataAsset>(
			CreatePackage(*FString::Printf("/Game/Tests/AuthoredLimits_%d", Counter++)), FName(TEXT("AuthoredLimits")));
		FSphericalLimitData& Sphere = Asset->SphericalLimitsData.AddDefaulted_GetRef();
		Sphere.DrivingBoneName = FName(TEXT("Head"));
		Sphere.OffsetLocation = FVector(6.0f, 0.0f, -12.0f);
		Sphere.Radius = 6.0f;
		FCapsuleLimitData& Capsule = Asset->CapsuleLimitsData.AddDefaulted_GetRef();
		Capsule.DrivingBoneName = FName(TEXT("Root"));
		Capsule.OffsetLocation = FVector(14.0f, 0.0f, 140.0f);
		Capsule.OffsetRotation = FRotator(0.0f, 0.0f, 90.0f);
		Capsule.Radius = 4.0f;
		Capsule.Length = 30.0f;
		FPlanarLimitData& Plane = Asset->PlanarLimitsData.AddDefaulted_GetRef();
		Plane.DrivingBoneName = FName(TEXT("Root"));
		Plane.OffsetLocation = FVector(0.0f, 0.0f, 138.0f);
		// One event goes out for each of the three arrays, after all records are complete, so the
		// limits the asset generates from them have the final values.
		NotifyEdited(*Asset, TEXT("SphericalLimitsData"));
		NotifyEdited(*Asset, TEXT("CapsuleLimitsData"));
		NotifyEdited(*Asset, TEXT("PlanarLimitsData"));
		return Asset;
	}

	// Every simulated point of every frame while the head nods, under gravity.
	std::vector<float> Simulate(UYurayuPhysicsLimitsDataAsset* Asset)
	{
		const FReferenceSkeleton RefSkeleton = MakeSkeleton();
		// The node is declared before the host because the host keeps a pointer to it: locals are
		// destroyed in reverse order, so the host goes first.
		FAnimNode_YurayuPhysics Node;
		Node.RootBone = FBoneReference(FName(TEXT("Head")));
		Node.Gravity = FVector(0.0f, 0.0f, -980.0f);
		// A null asset is accepted here and gives the motion without these limits, which the fresh
		// process test uses as its counterexample.
		Node.LimitsDataAsset = Asset;
		FAnimHostRuntime Host(RefSkeleton);
		Host.AddNode(&Node);
		Host.Initialize();

		std::vector<float> Points;
		TArray<FTransform> Pose = RefSkeleton.GetRefBonePose();
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			// The angle depends on the frame number alone, so every run nods alike. It swings
			// between -25 and 25 degrees with a period of about 42 frames (2 pi / 0.15): frame 0
			// gives 0, frame 10 about 24.9.
			const float Nod = 25.0f * std::sin(static_cast<float>(Frame) * 0.15f);
			// Index 1 is Head in MakeSkeleton. Only its rotation is replaced, so the bone keeps
			// its reference offset of 160 above the root.
			Pose[1].SetRotation(FRotator(Nod, 0.0f, 0.0f).Quaternion());
			Host.Tick(Dt, &Pose);
			for (const FYurayuPhysicsModifyBone& Bone : Node.ModifyBones)
			{
				// Three floats per simulated bone are appended in frame order, unrounded.
				// Comparing two such vectors therefore demands exactly equal values and equal
				// counts.
				Points.insert(Points.end(), {Bone.Location.X, Bone.Location.Y, Bone.Location.Z});
			}
		}
		return Points;
	}

	fs::path ScratchDir()
	{
		// The process id keeps test runs that go on at the same time apart. Tests within one
		// process share the directory, so each removes it when it is done.
		const fs::path Dir = fs::temp_directory_path() / ("yurayu-asset-test-" + std::to_string(::getpid()));
		fs::create_directories(Dir);
		return Dir;
	}

	// Works for the records and for the limits generated from them, since both have Guid,
	// OffsetLocation and OffsetRotation. It returns void because the ASSERT macros need that; a
	// failed ASSERT leaves this helper, not the calling test.
	template <typename T>
	void ExpectSameIdentities(const TArray<T>& A, const TArray<T>& B)
	{
		// Equal counts come first, because the loop indexes B by the length of A.
		ASSERT_EQ(A.Num(), B.Num());
		for (int32 Index = 0; Index < A.Num(); ++Index)
		{
			EXPECT_EQ(A[Index].Guid, B[Index].Guid);
			// A tolerance of zero means the offsets must survive the text file without any
			// rounding loss.
			EXPECT_TRUE(A[Index].OffsetLocation.Equals(B[Index].OffsetLocation, 0.0f));
			EXPECT_TRUE(A[Index].OffsetRotation.Equals(B[Index].OffsetRotation, 0.0f));
		}
	}
}

TEST(LimitsDataAssetFile, SavedAndLoadedAssetKeepsRecordsAndGeneratedLimits)
{
	UYurayuPhysicsLimitsDataAsset* Authored = MakeAuthoredAsset();
	// The package is marked dirty first, so that the check after saving shows that the save itself
	// clears the flag.
	Authored->MarkPackageDirty();
	const fs::path Dir = ScratchDir();
	const FString Saved((Dir / "Limits.json").string());
	FString Error;
	ASSERT_TRUE(SavePackageToFile(Authored, Saved, &Error)) << *Error;
	EXPECT_FALSE(Authored->GetOutermost()->IsDirty());

	// A copy of the file under another name loads as a separate asset.
	fs::copy_file(Saved.ToStdString(), Dir / "Shared.json", fs::copy_options::overwrite_existing);
	UYurayuPhysicsLimitsDataAsset* Loaded = LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString((Dir / "Shared.json").string()), &Error);
	ASSERT_NE(Loaded, nullptr) << *Error;
	ASSERT_NE(Loaded, Authored);

	ExpectSameIdentities(Loaded->SphericalLimitsData, Authored->SphericalLimitsData);
	ExpectSameIdentities(Loaded->CapsuleLimitsData, Authored->CapsuleLimitsData);
	ExpectSameIdentities(Loaded->PlanarLimitsData, Authored->PlanarLimitsData);
	// The generated limits are compared as well as the records: the loaded asset must have them
	// although no edit event was sent to it.
	ExpectSameIdentities(Loaded->SphericalLimits, Authored->SphericalLimits);
	ExpectSameIdentities(Loaded->CapsuleLimits, Authored->CapsuleLimits);
	ExpectSameIdentities(Loaded->PlanarLimits, Authored->PlanarLimits);
	EXPECT_TRUE(Loaded->SphericalLimits[0].bFromDataAsset);
	EXPECT_EQ(Loaded->SphericalLimits[0].DrivingBone.BoneName, FName(TEXT("Head")));
	EXPECT_FLOAT_EQ(Loaded->CapsuleLimits[0].Length, 30.0f);

	EXPECT_EQ(Simulate(Loaded), Simulate(Authored));
	fs::remove_all(Dir);
}

TEST(LimitsDataAssetFile, DamagedFileNamesTheFileAndPropertyAndLeavesTheAssetAlone)
{
	UYurayuPhysicsLimitsDataAsset* Authored = MakeAuthoredAsset();
	const fs::path Dir = ScratchDir();
	const FString File((Dir / "Limits.json").string());
	FString Error;
	ASSERT_TRUE(SavePackageToFile(Authored, File, &Error)) << *Error;
	UYurayuPhysicsLimitsDataAsset* Loaded = LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(File, &Error);
	ASSERT_NE(Loaded, nullptr) << *Error;
	// This asset was loaded before the file is damaged. Its radius is kept to show that the failed
	// load further down does not write into it.
	const float RadiusBefore = Loaded->SphericalLimits[0].Radius;

	std::ifstream In(File.ToStdString());
	std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	In.close();
	// The quotes belong to the search text, so it finds a whole key and not a longer name that
	// contains the word.
	const size_t At = Text.find("\"Radius\"");
	ASSERT_NE(At, std::string::npos);
	const size_t Colon = Text.find(':', At);
	// Replaces the value between the colon and the next comma, brace or line end. In a text such
	// as "Radius": 6, the colon is at 8 and the comma at 11, so 11 - 8 - 1 = 2 characters, the
	// space and the 6, give way to a string. The file remains well formed and only the value's
	// type is wrong.
	Text.replace(Colon + 1, Text.find_first_of(",}\n", Colon) - Colon - 1, " \"wide\"");
	// The temporary stream is closed at the end of this statement, so the whole text is on disk
	// before the load below.
	std::ofstream(File.ToStdString()) << Text;

	EXPECT_EQ(LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(File, &Error), nullptr);
	EXPECT_NE(Error.Find(TEXT("Limits.json")), INDEX_NONE) << *Error;
	EXPECT_NE(Error.Find(TEXT("Radius")), INDEX_NONE) << *Error;
	EXPECT_FLOAT_EQ(Loaded->SphericalLimits[0].Radius, RadiusBefore);
	fs::remove_all(Dir);
}

TEST(LimitsDataAssetFile, FreshProcessGivesTheSameSimulation)
{
	UYurayuPhysicsLimitsDataAsset* Authored = MakeAuthoredAsset();
	const fs::path Dir = ScratchDir();
	const fs::path AssetFile = Dir / "Limits.json";
	const fs::path ResultFile = Dir / "points.bin";
	FString Error;
	ASSERT_TRUE(SavePackageToFile(Authored, FString(AssetFile.string()), &Error)) << *Error;

	// The link names the running test binary whatever the working directory is, so the child runs
	// the same code as this process.
	const std::string Self = fs::read_symlink("/proc/self/exe").string();
	// The shell passes both paths as environment variables to this one command. Disabled tests
	// must be allowed explicitly, and the filter limits the child to its single test.
	const std::string Command = "YURAYU_TEST_ASSET_FILE='" + AssetFile.string() + "' YURAYU_TEST_RESULT_FILE='" +
		ResultFile.string() + "' '" + Self + "' --gtest_also_run_disabled_tests --gtest_filter=LimitsDataAssetFile.DISABLED_FreshProcessChild > /dev/null 2>&1";
	// The child exits with 0 only if its assertions held, so a load that fails there ends this
	// test here.
	ASSERT_EQ(std::system(Command.c_str()), 0);

	const std::vector<float> Expected = Simulate(Authored);
	ASSERT_NE(Expected, Simulate(nullptr)) << "the limits must shape this motion for the comparison to mean anything";
	// One float more than expected gives room to notice a result file that is too long: the byte
	// count below would then exceed the expected size. A missing or short file gives too few
	// bytes.
	std::vector<float> Actual(Expected.size() + 1);
	std::ifstream In(ResultFile, std::ios::binary);
	In.read(reinterpret_cast<char*>(Actual.data()), static_cast<std::streamsize>(Actual.size() * sizeof(float)));
	ASSERT_EQ(static_cast<size_t>(In.gcount()), Expected.size() * sizeof(float));
	Actual.resize(Expected.size());
	EXPECT_EQ(Actual, Expected);
	fs::remove_all(Dir);
}

// The fresh process of the test above, run by it alone (disabled otherwise): started with the asset
// file and a result file in its environment, it loads the asset and writes the simulation it gives.
// It runs as a test, after main() has begun, so that every static initializer (the reflection
// registry's among them) has run whatever the build type.
TEST(LimitsDataAssetFile, DISABLED_FreshProcessChild)
{
	const char* AssetFile = std::getenv("YURAYU_TEST_ASSET_FILE");
	const char* ResultFile = std::getenv("YURAYU_TEST_RESULT_FILE");
	// Both variables are checked before either pointer is used, since getenv returns null for a
	// name that is not set.
	ASSERT_TRUE(AssetFile != nullptr && ResultFile != nullptr) << "run by FreshProcessGivesTheSameSimulation only";
	FString Error;
	UYurayuPhysicsLimitsDataAsset* Loaded = LoadAssetFromFile<UYurayuPhysicsLimitsDataAsset>(FString(AssetFile), &Error);
	ASSERT_NE(Loaded, nullptr) << *Error;
	const std::vector<float> Points = Simulate(Loaded);
	// The floats are written as raw bytes without a header. The parent is the same binary, so it
	// can read them back with the same layout and compare them exactly.
	std::ofstream(ResultFile, std::ios::binary).write(reinterpret_cast<const char*>(Points.data()),
		static_cast<std::streamsize>(Points.size() * sizeof(float)));
}
