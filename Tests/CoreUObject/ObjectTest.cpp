// Objects: identity, names and paths, lookup, class default objects, casts, destruction and
// the package dirty flag.
#include "ReflectionTestTypes.h"
#include "Templates/Casts.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	/** A package of its own per test, destroyed with everything in it. */
	class ObjectTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The package is named after the running test, for example /Test/NamesPathsAndLookup.
			// Tests that spell out paths depend on this, so renaming such a test means changing
			// its path strings as well.
			const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
			Package = CreatePackage(*(FString(TEXT("/Test/")) + Info->name()));
		}
		// Destroying the package takes along everything created inside it, so tests clean up by
		// hand only what they create elsewhere.
		void TearDown() override { Package->ConditionalBeginDestroy(); }

		UPackage* Package = nullptr;
	};
}

TEST_F(ObjectTest, NewObjectGivesIdentityBeforeTheConstructorBody)
{
	// SeenName and SeenOuter hold what the object recorded about itself, so the checks on them
	// show what was already known during construction and not just after NewObject returned.
	UTestInitializerObject* Object = NewObject<UTestInitializerObject>(Package, FName(TEXT("Probe")));
	EXPECT_EQ(Object->GetClass(), UTestInitializerObject::StaticClass());
	EXPECT_EQ(Object->GetOuter(), Package);
	EXPECT_EQ(Object->SeenName, FString("Probe"));
	EXPECT_EQ(Object->SeenOuter, Package->GetName());
}

TEST_F(ObjectTest, NamesPathsAndLookup)
{
	// Builds the chain Package, Limits, Inner, Deeper and, beside Limits, two objects without a
	// given name. The path, lookup and listing checks below all work on this tree.
	UTestAsset* Named = NewObject<UTestAsset>(Package, FName(TEXT("Limits")));
	UTestAsset* Inner = NewObject<UTestAsset>(Named, FName(TEXT("Inner")));
	UTestAsset* Deeper = NewObject<UTestAsset>(Inner, FName(TEXT("Deeper")));
	UTestAsset* First = NewObject<UTestAsset>(Package);
	UTestAsset* Second = NewObject<UTestAsset>(Package);

	// Without a name, NewObject generates one from the class name without its U prefix, with a
	// suffix that keeps siblings apart.
	EXPECT_NE(First->GetFName(), Second->GetFName());
	EXPECT_TRUE(First->GetName().StartsWith(TEXT("TestAsset_")));
	EXPECT_EQ(Named->GetPathName(), FString("/Test/NamesPathsAndLookup.Limits"));
	// The separator depends on depth: a dot between the package and its top object, a colon before
	// the first object inside that one, and dots again from there on.
	EXPECT_EQ(Inner->GetPathName(), FString("/Test/NamesPathsAndLookup.Limits:Inner"));
	EXPECT_EQ(Deeper->GetPathName(), FString("/Test/NamesPathsAndLookup.Limits:Inner.Deeper"));
	EXPECT_EQ(Named->GetFullName(), FString("TestAsset /Test/NamesPathsAndLookup.Limits"));
	EXPECT_EQ(Deeper->GetOutermost(), Package);
	// IsIn follows the whole chain of outers, so Deeper is in Limits although its direct outer is
	// Inner.
	EXPECT_TRUE(Deeper->IsIn(Named));
	EXPECT_FALSE(Named->IsIn(Deeper));

	struct FCase
	{
		// A null outer means that Name is a full path starting at a package; with a real outer,
		// the name is resolved relative to it. ANY_PACKAGE is a marker value and not an object,
		// hence the cast, and it must not be dereferenced.
		UObject* Outer;
		const TCHAR* Name;
		UObject* Expected;
	};
	// Relative paths may step down with a dot, as in "Limits.Inner", but a single name is matched
	// only among direct children: "Inner" is not found in the package because its outer is Limits.
	// The "limits" row shows that case is ignored.
	const FCase Cases[] = {
		{nullptr, "/Test/NamesPathsAndLookup.Limits", Named},
		{nullptr, "/Test/NamesPathsAndLookup.Limits:Inner.Deeper", Deeper},
		{nullptr, "/Test/NamesPathsAndLookup.limits", Named},
		{nullptr, "/Test/NamesPathsAndLookup", Package},
		{Package, "Limits", Named},
		{Package, "Limits.Inner", Inner},
		{Named, "Inner", Inner},
		{reinterpret_cast<UObject*>(ANY_PACKAGE), "Limits", Named},
		{nullptr, "/Test/NamesPathsAndLookup.Missing", nullptr},
		{Package, "Inner", nullptr},
		{nullptr, "", nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// A null class accepts an object of whatever class, which lets the same call return the
		// package itself.
		EXPECT_EQ(StaticFindObject(nullptr, Case.Outer, Case.Name), Case.Expected) << Case.Name;
	}
	EXPECT_EQ(FindObject<UTestAsset>(Package, TEXT("Limits")), Named);
	// The requested class filters the result: Limits is a UTestAsset, so asking for the derived
	// class gives null, while asking for its base UObject still finds it.
	EXPECT_EQ(FindObject<UTestDerivedAsset>(Package, TEXT("Limits")), nullptr);
	EXPECT_EQ(FindObject<UObject>(Package, TEXT("Limits")), Named);
	// The last argument demands the exact class, so a base class no longer matches.
	EXPECT_EQ(StaticFindObject(UObject::StaticClass(), Package, TEXT("Limits"), true), nullptr);

	TArray<UObject*> Direct;
	GetObjectsWithOuter(Package, Direct, false);
	// Only objects whose direct outer is the package are listed, in the order they were created.
	EXPECT_EQ(Direct, (TArray<UObject*>{Named, First, Second}));
	TArray<UObject*> All;
	GetObjectsWithOuter(Package, All, true);
	// The nested search adds Inner and Deeper to the three direct objects, giving 5; the package
	// itself is not counted.
	EXPECT_EQ(All.Num(), 5);
}

TEST_F(ObjectTest, NewObjectOfADerivedClassAndCasts)
{
	// The class argument decides what is built, and the template type only the returned pointer,
	// so a UTestDerivedAsset comes back as a UTestAsset pointer.
	UTestAsset* Object = NewObject<UTestAsset>(Package, UTestDerivedAsset::StaticClass(), FName(TEXT("Derived")));
	EXPECT_EQ(Object->GetClass(), UTestDerivedAsset::StaticClass());
	EXPECT_TRUE(Object->IsA<UTestAsset>());
	EXPECT_TRUE(Object->IsA(UObject::StaticClass()));
	UTestDerivedAsset* Derived = Cast<UTestDerivedAsset>(Object);
	ASSERT_NE(Derived, nullptr);
	EXPECT_FLOAT_EQ(Derived->Extra, 1.5f);

	UTestAsset* Base = NewObject<UTestAsset>(Package);
	EXPECT_EQ(Cast<UTestDerivedAsset>(Base), nullptr);
	// The null is given a type because Cast deduces its source type from the argument; a null
	// object casts to null.
	EXPECT_EQ(Cast<UTestAsset>(static_cast<UObject*>(nullptr)), nullptr);
	EXPECT_EQ(Cast<UPackage>(Package), Package);

	TArray<UClass*> Classes;
	GetDerivedClasses(UTestAsset::StaticClass(), Classes);
	// The list holds derived classes only, so UTestAsset itself is not in it.
	EXPECT_EQ(Classes, (TArray<UClass*>{UTestDerivedAsset::StaticClass()}));
}

TEST_F(ObjectTest, DestroyTakesInnerObjectsAlong)
{
	UTestAsset* Outer = NewObject<UTestAsset>(Package, FName(TEXT("Outer")));
	// The inner call runs first, and its result is the outer of Deeper, which puts Deeper two
	// levels below Outer.
	NewObject<UTestAsset>(NewObject<UTestAsset>(Outer, FName(TEXT("Inner"))), FName(TEXT("Deeper")));
	UTestAsset* Sibling = NewObject<UTestAsset>(Package, FName(TEXT("Sibling")));

	// Outer and the objects inside it must not be touched after this call, so the checks look them
	// up by path rather than through a pointer.
	Outer->ConditionalBeginDestroy();
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Test/DestroyTakesInnerObjectsAlong.Outer")), nullptr);
	EXPECT_EQ(StaticFindObject(nullptr, nullptr, TEXT("/Test/DestroyTakesInnerObjectsAlong.Outer:Inner")), nullptr);
	EXPECT_EQ(FindObject<UTestAsset>(Package, TEXT("Sibling")), Sibling);
	TArray<UObject*> Left;
	GetObjectsWithOuter(Package, Left);
	EXPECT_EQ(Left, (TArray<UObject*>{Sibling}));
	// The name is free again.
	EXPECT_NE(NewObject<UTestAsset>(Package, FName(TEXT("Outer"))), nullptr);
}

TEST_F(ObjectTest, MarkPackageDirtyMarksTheOutermostPackageOnly)
{
	UTestAsset* Asset = NewObject<UTestAsset>(Package, FName(TEXT("Asset")));
	UTestAsset* Inner = NewObject<UTestAsset>(Asset, FName(TEXT("Inner")));
	EXPECT_FALSE(Package->IsDirty());
	// Called two levels below the package, so the call has to climb the outers to find the
	// package; it returns true when it marked one.
	EXPECT_TRUE(Inner->MarkPackageDirty());
	EXPECT_TRUE(Package->IsDirty());
	Package->SetDirtyFlag(false);
	EXPECT_FALSE(Package->IsDirty());

	// Objects of the transient package are never saved, so nothing is marked.
	UTestAsset* Transient = NewObject<UTestAsset>();
	EXPECT_EQ(Transient->GetOutermost(), GetTransientPackage());
	EXPECT_FALSE(Transient->MarkPackageDirty());
	EXPECT_FALSE(GetTransientPackage()->IsDirty());
	// TearDown destroys only the fixture's package, so this object of the transient package has to
	// be destroyed here.
	Transient->ConditionalBeginDestroy();
}

TEST_F(ObjectTest, PostEditChangePropertyReachesTheOverride)
{
	UTestAsset* Asset = NewObject<UTestAsset>(Package, FName(TEXT("Asset")));
	FProperty* Records = UTestAsset::StaticClass()->FindPropertyByName(FName(TEXT("Records")));
	FPropertyChangedEvent Event(Records, EPropertyChangeType::Duplicate);
	// The array index is stored under the name of the array property, so the override has to ask
	// for "Records" to get 2 back.
	Event.SetArrayIndex(TEXT("Records"), 2);
	// The call goes through a UObject pointer, so the values recorded below can only come from
	// virtual dispatch to the override.
	static_cast<UObject*>(Asset)->PostEditChangeProperty(Event);
	EXPECT_EQ(Asset->LastMemberProperty, FName(TEXT("Records")));
	EXPECT_EQ(Asset->LastChangeType, uint32(EPropertyChangeType::Duplicate));
	EXPECT_EQ(Asset->LastRecordIndex, 2);
}

TEST(ObjectDeathTest, MisuseStopsAtTheCall)
{
	// In this style each death check starts the test program anew and runs this test up to the
	// checked statement, so the setup below is repeated in every child process.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	UPackage* Package = CreatePackage(TEXT("/Test/Misuse"));
	NewObject<UTestAsset>(Package, FName(TEXT("Taken")));
	// The statement runs only in the child process, so the parent's package stays as it was. The
	// second argument is matched against the child's error output.
	EXPECT_DEATH(NewObject<UTestAsset>(Package, FName(TEXT("Taken"))), "already exists");
	EXPECT_DEATH(NewObject<UObject>(Package, UTestAbstractObject::StaticClass()), "abstract");
	// The class argument must be the template type or derived from it; here it is the base, so the
	// returned pointer would have the wrong type.
	EXPECT_DEATH(NewObject<UTestDerivedAsset>(Package, UTestAsset::StaticClass()), "is not a");
	// An explicit null outer is refused, unlike the call without arguments, which puts the object
	// in the transient package.
	EXPECT_DEATH(NewObject<UTestAsset>(nullptr, FName(TEXT("Orphan"))), "needs an outer");
	// This test has no fixture, so it removes its package itself.
	Package->ConditionalBeginDestroy();
}
