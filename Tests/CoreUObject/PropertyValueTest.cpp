// Values handled without their C++ type: struct operations, array elements through
// FScriptArrayHelper, copies and comparisons through properties; change events.
#include "ReflectionTestTypes.h"
#include "UObject/StructOnScope.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
	// Gives null when the field is missing or is not an array, so callers check the result before
	// they build a helper on it.
	const FArrayProperty* RecordsProperty()
	{
		return CastField<FArrayProperty>(FTestEverything::StaticStruct()->FindPropertyByName(FName(TEXT("Records"))));
	}
}

TEST(PropertyValue, StructOpsConstructCopyCompareAndDestroy)
{
	const UScriptStruct* Struct = FTestEverything::StaticStruct();
	FTestEverything Source;
	Source.Records.AddDefaulted(3);
	Source.Records[2].BoneName = FName(TEXT("tail_02"));
	Source.Text = TEXT("copied");

	// Given a source, the scope allocates its own instance and copies the source into it, so the
	// copy can be changed below without touching Source.
	FStructOnScope Copy(Struct, &Source);
	const FTestEverything* Copied = Copy.Get<FTestEverything>();
	EXPECT_EQ(Copied->Records.Num(), 3);
	EXPECT_EQ(Copied->Records[2].BoneName, FName(TEXT("tail_02")));
	EXPECT_EQ(Copied->Text, FString("copied"));
	EXPECT_TRUE(Struct->CompareScriptStruct(Copy.GetStructMemory(), &Source));

	// Changes one number inside one array element of the copy. The comparison must now fail, which
	// shows both that the elements were copied deeply and that comparing descends into them.
	Copy.Get<FTestEverything>()->Records[1].Radius = 9.f;
	EXPECT_FALSE(Struct->CompareScriptStruct(Copy.GetStructMemory(), &Source));

	// Moving hands over the memory instead of copying it, so Copy is left invalid and must not be
	// read again.
	FStructOnScope Moved(MoveTemp(Copy));
	EXPECT_FALSE(Copy.IsValid());
	EXPECT_EQ(Moved.Get<FTestEverything>()->Records.Num(), 3);
}

TEST(PropertyValue, StructsWithoutEqualityCompareFieldByField)
{
	const UScriptStruct* Struct = FTestDerived::StaticStruct();
	// The rest of the test relies on this: only a struct without its own equality is compared
	// through its properties. Giving FTestDerived one would leave that route untested.
	ASSERT_FALSE(Struct->GetCppStructOps()->HasIdentical());
	FTestDerived A;
	// B is copied from A and not built separately, because each constructor call draws a new guid
	// and two fresh records would already differ.
	FTestDerived B = A;
	EXPECT_TRUE(Struct->CompareScriptStruct(&A, &B));
	B.SetSecret(8);
	EXPECT_FALSE(Struct->CompareScriptStruct(&A, &B));
	// Sets B back to A, so that the guid, a field of the super struct, is the only difference in
	// the next comparison.
	B = A;
	B.Guid = FGuid::NewGuid();
	EXPECT_FALSE(Struct->CompareScriptStruct(&A, &B)) << "fields of the super struct take part";

	// Core structs use their own operator==.
	EXPECT_TRUE(TBaseStructure<FVector>::Get()->GetCppStructOps()->HasIdentical());
	const FVector V1(1.f, 2.f, 3.f);
	const FVector V2(1.f, 2.f, 3.5f);
	EXPECT_FALSE(TBaseStructure<FVector>::Get()->CompareScriptStruct(&V1, &V2));
}

TEST(PropertyValue, ArrayHelperResizesInsertsAndRemovesElements)
{
	const FArrayProperty* Records = RecordsProperty();
	ASSERT_NE(Records, nullptr);
	FTestEverything Value;
	// The helper works directly on the memory of Value.Records and not on a copy, so its effects
	// can be read through the typed array.
	FScriptArrayHelper Helper(Records, Records->ContainerPtrToValuePtr<void>(&Value));
	EXPECT_EQ(Helper.Num(), 0);

	Helper.Resize(2);
	ASSERT_EQ(Value.Records.Num(), 2);
	// New elements are built by the element's constructor, not zeroed.
	EXPECT_FLOAT_EQ(Value.Records[1].Radius, 5.f);
	EXPECT_EQ(Value.Records[1].Axis, ETestAxis::X_Negative);
	EXPECT_TRUE(Value.Records[1].Guid.IsValid());
	// The address is that of the element in the array's current storage; resizing or inserting can
	// move the storage, so such a pointer must be fetched again afterwards.
	EXPECT_EQ(Helper.GetRawPtr(1), reinterpret_cast<uint8*>(&Value.Records[1]));

	Value.Records[0].BoneName = FName(TEXT("a"));
	Value.Records[1].BoneName = FName(TEXT("c"));
	// Inserts one element before index 1, which moves "c" to index 2. After the new one is named,
	// the order is a, b, c, and AddValue then appends a fourth element and returns its index, 3.
	Helper.InsertValues(1);
	Value.Records[1].BoneName = FName(TEXT("b"));
	EXPECT_EQ(Helper.AddValue(), 3);
	ASSERT_EQ(Value.Records.Num(), 4);
	EXPECT_EQ(Value.Records[2].BoneName, FName(TEXT("c")));

	// Removes two elements starting at index 0, so "a" and "b" go, "c" moves to the front and the
	// appended element follows it.
	Helper.RemoveValues(0, 2);
	ASSERT_EQ(Value.Records.Num(), 2);
	EXPECT_EQ(Value.Records[0].BoneName, FName(TEXT("c")));
	Helper.EmptyValues();
	EXPECT_EQ(Value.Records.Num(), 0);
}

TEST(PropertyValue, PropertiesCopyAndCompareInContainers)
{
	const UScriptStruct* Struct = FTestEverything::StaticStruct();
	FTestEverything A;
	A.Numbers = {1, 2, 3};
	A.Names = {FName(TEXT("x"))};
	A.Transform.SetTranslation(FVector(1.f, 2.f, 3.f));
	FTestEverything B;
	for (const FProperty* Property : Struct->GetLinkedProperties())
	{
		// Each property finds its value in both containers by its own offset, so the loop copies
		// the struct piece by piece without naming a type.
		Property->CopyCompleteValue_InContainer(&B, &A);
		EXPECT_TRUE(Property->Identical_InContainer(&A, &B)) << *Property->GetName();
	}
	EXPECT_EQ(B.Numbers, A.Numbers);
	EXPECT_EQ(B.Transform.GetTranslation(), FVector(1.f, 2.f, 3.f));

	const FProperty* Numbers = Struct->FindPropertyByName(FName(TEXT("Numbers")));
	B.Numbers.Add(4);
	EXPECT_FALSE(Numbers->Identical_InContainer(&A, &B));
	// ClearValue takes the address of the value and not of the container, so the offset has to be
	// applied first.
	Numbers->ClearValue(Numbers->ContainerPtrToValuePtr<void>(&B));
	EXPECT_EQ(B.Numbers.Num(), 0);
}

TEST(PropertyChangedEvent, CarriesMemberPropertyChangeTypeAndArrayIndexPerObject)
{
	FProperty* Member = FTestEverything::StaticStruct()->FindPropertyByName(FName(TEXT("Records")));
	// Stands for an edit of Radius inside one element of Records: the inner property is what
	// changed, and the member is the array that holds it.
	FProperty* Inner = FTestDerived::StaticStruct()->FindPropertyByName(FName(TEXT("Radius")));

	// Without a property, the event must still answer queries: the name is None and the array
	// index is INDEX_NONE rather than 0, which would be a valid element.
	FPropertyChangedEvent Unset(nullptr);
	EXPECT_EQ(Unset.ChangeType, EPropertyChangeType::Unspecified);
	EXPECT_TRUE(Unset.GetMemberPropertyName().IsNone());
	EXPECT_EQ(Unset.GetArrayIndex(TEXT("Records")), INDEX_NONE);

	FPropertyChangedEvent Event(Inner, EPropertyChangeType::ValueSet);
	// Until a member is set, the changed property counts as its own member; setting one later
	// leaves the changed property as it was.
	EXPECT_EQ(Event.MemberProperty, Inner);
	Event.SetActiveMemberProperty(Member);
	EXPECT_EQ(Event.GetPropertyName(), FName(TEXT("Radius")));
	EXPECT_EQ(Event.GetMemberPropertyName(), FName(TEXT("Records")));

	Event.SetArrayIndex(TEXT("Records"), 3);
	// The third argument is the index of the edited object and is 0 when left out.
	// ObjectIteratorIndex picks which entry is read: 0 gives 3, 1 gives 1, and 2 gives INDEX_NONE
	// because nothing was stored for that object.
	Event.SetArrayIndex(TEXT("Records"), 1, 1);
	EXPECT_EQ(Event.GetArrayIndex(TEXT("Records")), 3);
	EXPECT_EQ(Event.GetArrayIndex(TEXT("Numbers")), INDEX_NONE);
	Event.ObjectIteratorIndex = 1;
	EXPECT_EQ(Event.GetArrayIndex(TEXT("Records")), 1);
	Event.ObjectIteratorIndex = 2;
	EXPECT_EQ(Event.GetArrayIndex(TEXT("Records")), INDEX_NONE);

	// The data asset tells a duplicated record by this value of the engine's change types.
	EXPECT_EQ(uint32(EPropertyChangeType::Duplicate), 32u);
}
