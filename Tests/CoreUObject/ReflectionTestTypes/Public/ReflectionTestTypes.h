// Reflected types that exercise the header tool and the reflection runtime: inheritance,
// private and editor-only fields, every supported property type, metadata and tooltips.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ReflectionTestTypes.generated.h"

// FTestEverything holds pointers to this class before its definition further down.
class UTestAsset;

/** Direction of a test bone. */
UENUM(BlueprintType)
enum class ETestAxis : uint8
{
	/** Along the positive X axis. */
	X_Positive UMETA(DisplayName = "X+"),
	// Gets the value 1 by counting on from X_Positive. The explicit 4 on the next entry leaves 2
	// and 3 without a name, so an entry's value can't be used as its position in the list.
	X_Negative,
	Y_Positive = 4 UMETA(DisplayName = "Y+", ToolTip = "Explicit entry tooltip"),
};

// The range needs a signed type wider than a byte: -2 has to keep its sign and 300 doesn't fit in
// 8 bits.
UENUM()
enum class ETestSigned : int16
{
	Low = -2,
	High = 300,
};

/**
 * Settings of a test spring.
 * The second line stays a second line.
 */
USTRUCT(BlueprintType)
struct COREUOBJECTTESTTYPES_API FTestSettings
{
	GENERATED_BODY()

	/** Fraction of the velocity removed each step. */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Physics", meta = (ClampMin = "0", ClampMax = "1"))
	float Damping = 0.1f;

	/** This comment loses against the explicit tooltip. */
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = Physics, meta = (PinHiddenByDefault, ToolTip = "Explicit \"quoted\" tooltip"))
	float Radius = 3.0f;

	/// Frames per second.
	/// Only while the override is set.
	UPROPERTY(EditAnywhere, Category = "Frame rate", meta = (EditCondition = "bOverride"))
	int32 Framerate = 60;

	// Drawn as a checkbox in the row of Framerate rather than in a row of its own. It starts
	// false, so Framerate can't be edited until it is ticked.
	UPROPERTY(EditAnywhere, Category = "Frame rate", meta = (InlineEditConditionToggle))
	bool bOverride = false;

	UPROPERTY(VisibleAnywhere, AdvancedDisplay, BlueprintReadOnly, Category = "Debug")
	double Precise = 0.25;

	/** Not reflected: no UPROPERTY. */
	float Hidden = 9.0f;
};

USTRUCT()
struct COREUOBJECTTESTTYPES_API FTestBase
{
	GENERATED_BODY()

	FTestBase() : Guid(FGuid::NewGuid()) {}

	/** Bone to attach to. */
	UPROPERTY(EditAnywhere, Category = "Base", meta = (DisplayPriority = "1"))
	FName BoneName;

	UPROPERTY(EditAnywhere, Category = "Base")
	FVector Offset = FVector(0.f, 0.f, 0.f);

#if WITH_EDITORONLY_DATA
	UPROPERTY(VisibleAnywhere, Category = "Debug")
	FGuid Guid;
#endif
};

// Inherits BoneName and Offset, so a walk over its properties has to include the super struct to
// reach them.
USTRUCT()
struct COREUOBJECTTESTTYPES_API FTestDerived : public FTestBase
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, Category = "Derived", meta = (ClampMin = "0"))
	float Radius = 5.0f;

	// The default is 1, not 0, so zeroed memory is not a default-constructed record.
	UPROPERTY(EditAnywhere, Category = "Derived")
	ETestAxis Axis = ETestAxis::X_Negative;

	// C++ callers need these accessors because the field is private; reflection reaches it through
	// its property without them.
	int32 GetSecret() const { return Secret; }
	void SetSecret(int32 Value) { Secret = Value; }

private:
	// Without an edit specifier the field is saved with the struct but not shown in the details
	// panel.
	UPROPERTY()
	int32 Secret = 7;
};

/** One field of every supported type. */
USTRUCT()
struct COREUOBJECTTESTTYPES_API FTestEverything
{
	GENERATED_BODY()

	FTestEverything() : bBitA(0), bBitB(1) {}

	UPROPERTY(EditAnywhere, Category = "Types")
	bool bFlag = false;
	// The two one-bit fields get their defaults from the constructor and start out different.
	// Writing one through its property must use its bit mask, or the neighbour would change too.
	UPROPERTY(EditAnywhere, Category = "Types")
	uint8 bBitA : 1;
	UPROPERTY(EditAnywhere, Category = "Types")
	uint8 bBitB : 1;
	UPROPERTY(EditAnywhere, Category = "Types")
	int32 Count = -3;
	UPROPERTY(EditAnywhere, Category = "Types")
	uint8 Byte = 200;
	// Above the int32 maximum of 2147483647; read as signed it would turn into -294967296.
	UPROPERTY(EditAnywhere, Category = "Types")
	uint32 Unsigned = 4000000000u;
	// Needs more than 32 bits, so a narrowing step on the way would change the value.
	UPROPERTY(EditAnywhere, Category = "Types")
	int64 Wide = -5000000000ll;
	UPROPERTY(EditAnywhere, Category = "Types")
	float Single = 0.1f;
	// 0.1 has no exact binary form, so this differs from the float above once that is widened to
	// double.
	UPROPERTY(EditAnywhere, Category = "Types")
	double Double = 0.1;
	UPROPERTY(EditAnywhere, Category = "Types")
	FName Name = FName(TEXT("Spine_03"));
	// Holds a real line break and real quotes, which a text export has to escape to read the same
	// string back.
	UPROPERTY(EditAnywhere, Category = "Types")
	FString Text = TEXT("line\n\"quoted\"");
	UPROPERTY(EditAnywhere, Category = "Types")
	FText Label;
	// Value 4 but third in the list, so mixing up value and position gives a different result.
	UPROPERTY(EditAnywhere, Category = "Types")
	ETestAxis Axis = ETestAxis::Y_Positive;
	// -2, which only survives if the 16 bits are read as signed.
	UPROPERTY(EditAnywhere, Category = "Types")
	ETestSigned Signed = ETestSigned::Low;
	UPROPERTY(EditAnywhere, Category = "Types")
	TEnumAsByte<ETestAxis> AxisByte = ETestAxis::X_Negative;
	UPROPERTY(EditAnywhere, Category = "Types")
	FVector Vector = FVector(1.f, 2.f, 3.f);
	UPROPERTY(EditAnywhere, Category = "Types")
	FVector2D Vector2D = FVector2D(4.f, 5.f);
	// A quarter turn about Z: the half angle is 45 degrees, whose sine (Z) and cosine (W) are both
	// 0.70710678.
	UPROPERTY(EditAnywhere, Category = "Types")
	FQuat Quat = FQuat(0.f, 0.f, 0.70710678f, 0.70710678f);
	// In the order pitch, yaw, roll.
	UPROPERTY(EditAnywhere, Category = "Types")
	FRotator Rotator = FRotator(10.f, 20.f, 30.f);
	UPROPERTY(EditAnywhere, Category = "Types")
	FTransform Transform;
	// Normal along Z, with the plane at distance 2 from the origin.
	UPROPERTY(EditAnywhere, Category = "Types")
	FPlane Plane = FPlane(0.f, 0.f, 1.f, 2.f);
	// The first and last parts have leading zeros, which must be kept when the value is written as
	// hex digits.
	UPROPERTY(EditAnywhere, Category = "Types")
	FGuid Guid = FGuid(0x01234567u, 0x89ABCDEFu, 0xDEADBEEFu, 0x00000001u);
	UPROPERTY(EditAnywhere, Category = "Types")
	FLinearColor LinearColor = FLinearColor(0.5f, 0.25f, 1.f, 1.f);
	// The arguments run red, green, blue, alpha, which is not the order of the bytes in memory on
	// little-endian platforms.
	UPROPERTY(EditAnywhere, Category = "Types")
	FColor Color = FColor(255, 128, 0, 255);
	UPROPERTY(EditAnywhere, Category = "Types")
	FTestSettings Settings;
	UPROPERTY(EditAnywhere, Category = "Types")
	TArray<int32> Numbers;
	UPROPERTY(EditAnywhere, Category = "Types")
	TArray<FName> Names;
	UPROPERTY(EditAnywhere, Category = "Types")
	TArray<ETestAxis> Axes;
	// Each element brings inherited, enum and private fields, so this nests a struct with a super
	// struct inside an array.
	UPROPERTY(EditAnywhere, Category = "Types")
	TArray<FTestDerived> Records;
	UPROPERTY(EditAnywhere, Category = "Types")
	UTestAsset* Asset = nullptr;
	UPROPERTY(EditAnywhere, Category = "Types")
	TArray<UTestAsset*> Assets;
	// Not saved, so a loaded value starts from the default of 0.
	UPROPERTY(Transient)
	int32 Scratch = 0;
};

/** A test asset: authored records, generated records and references. */
UCLASS(BlueprintType)
class COREUOBJECTTESTTYPES_API UTestAsset : public UObject
{
	GENERATED_BODY()

public:
#if WITH_EDITORONLY_DATA
	// Exists only where editor-only data is compiled in, so code that uses it needs the same
	// guard. PostEditChangeProperty looks this property up by the text "Records"; a rename has to
	// change both.
	UPROPERTY(EditAnywhere, Category = "Records")
	TArray<FTestDerived> Records;
#endif

	// Saved but not editable, and unlike Records present in builds without editor-only data.
	UPROPERTY()
	TArray<FTestDerived> Generated;

	UPROPERTY(EditAnywhere, Category = "Settings")
	FTestSettings Settings;

	// Being a property, this pointer is visible to the garbage collector and keeps the other asset
	// alive.
	UPROPERTY(EditAnywhere, Category = "Settings")
	UTestAsset* Other = nullptr;

	UPROPERTY(Transient)
	int32 TransientCounter = 0;

	/** Not reflected: counts PostLoad calls. */
	int32 PostLoadCount = 0;
	/** Not reflected: what the last PostEditChangeProperty saw. */
	FName LastMemberProperty;
	// Bits of the change type; 0 until a first change arrives.
	uint32 LastChangeType = 0;
	int32 LastRecordIndex = INDEX_NONE;

	virtual void PostLoad() override;
	virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
};

UCLASS()
class COREUOBJECTTESTTYPES_API UTestDerivedAsset : public UTestAsset
{
	GENERATED_BODY()

public:
	UPROPERTY(EditAnywhere, Category = "Extra")
	float Extra = 1.5f;
};

// The engine refuses to create instances of an abstract class, so only subclasses can be
// instantiated.
UCLASS(Abstract)
class COREUOBJECTTESTTYPES_API UTestAbstractObject : public UObject
{
	GENERATED_BODY()
};

/** Built through the object-initializer constructor, which sees its identity already. */
UCLASS()
class COREUOBJECTTESTTYPES_API UTestInitializerObject : public UObject
{
	// This macro also declares the constructor taking an FObjectInitializer, which is why the
	// source file defines one that isn't declared here.
	GENERATED_UCLASS_BODY()

	UPROPERTY()
	FString SeenName;

	// Stays empty when the object has no outer.
	UPROPERTY()
	FString SeenOuter;
};
