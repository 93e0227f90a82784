// FTransform: scale, then rotation, then translation. A position P maps to Rotation(Scale3D * P) + Translation.
// Composition A * B applies A first, then B, as matrices of row vectors do.
#pragma once

#include "CoreTypes.h"
#include "Math/Axis.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Rotator.h"
#include "Math/Quat.h"
#include "Math/Matrix.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define YURAYU_TRANSFORM_SSE 1
#else
#define YURAYU_TRANSFORM_SSE 0
#endif

class FString;

struct FTransform
{
protected:
	FQuat Rotation;
	FVector Translation;
	FVector Scale3D;

public:
	static CORE_API const FTransform Identity;

	constexpr FORCEINLINE FTransform() : Rotation(0.f, 0.f, 0.f, 1.f), Translation(0.f, 0.f, 0.f), Scale3D(1.f, 1.f, 1.f) {}
	constexpr explicit FORCEINLINE FTransform(const FVector& InTranslation)
		: Rotation(0.f, 0.f, 0.f, 1.f), Translation(InTranslation), Scale3D(1.f, 1.f, 1.f)
	{
	}
	constexpr explicit FORCEINLINE FTransform(const FQuat& InRotation)
		: Rotation(InRotation), Translation(0.f, 0.f, 0.f), Scale3D(1.f, 1.f, 1.f)
	{
	}
	explicit FORCEINLINE FTransform(const FRotator& InRotation)
		: Rotation(InRotation.Quaternion()), Translation(0.f, 0.f, 0.f), Scale3D(1.f, 1.f, 1.f)
	{
	}
	constexpr FORCEINLINE FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector(1.f, 1.f, 1.f))
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
	{
	}
	FORCEINLINE FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector(1.f, 1.f, 1.f))
		: Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
	{
	}
	/** Scale, rotation and translation of an affine matrix (see SetFromMatrix). */
	explicit FORCEINLINE FTransform(const FMatrix& InMatrix) { SetFromMatrix(InMatrix); }
	/** From the rows of a matrix: three (scaled) axes and a translation. */
	FORCEINLINE FTransform(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InTranslation)
	{
		SetFromMatrix(FMatrix(InX, InY, InZ, InTranslation));
	}

	// ----- Components -----

	FORCEINLINE const FQuat& GetRotation() const { return Rotation; }
	FORCEINLINE const FVector& GetTranslation() const { return Translation; }
	FORCEINLINE const FVector& GetScale3D() const { return Scale3D; }
	FORCEINLINE FVector GetLocation() const { return Translation; }
	FORCEINLINE FRotator Rotator() const { return Rotation.Rotator(); }
	FORCEINLINE void SetRotation(const FQuat& NewRotation) { Rotation = NewRotation; }
	FORCEINLINE void SetTranslation(const FVector& NewTranslation) { Translation = NewTranslation; }
	FORCEINLINE void SetLocation(const FVector& Origin) { Translation = Origin; }
	FORCEINLINE void SetScale3D(const FVector& NewScale3D) { Scale3D = NewScale3D; }
	FORCEINLINE void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
	{
		Rotation = InRotation;
		Translation = InTranslation;
		Scale3D = InScale3D;
	}
	FORCEINLINE void SetIdentity() { *this = FTransform(); }
	FORCEINLINE void AddToTranslation(const FVector& DeltaTranslation) { Translation += DeltaTranslation; }
	FORCEINLINE void ConcatenateRotation(const FQuat& DeltaRotation) { Rotation = Rotation * DeltaRotation; }
	FORCEINLINE void MultiplyScale3D(const FVector& Scale3DMultiplier) { Scale3D *= Scale3DMultiplier; }
	FORCEINLINE void CopyRotation(const FTransform& Other) { Rotation = Other.Rotation; }
	FORCEINLINE void CopyTranslation(const FTransform& Other) { Translation = Other.Translation; }
	FORCEINLINE void CopyScale3D(const FTransform& Other) { Scale3D = Other.Scale3D; }
	FORCEINLINE void RemoveScaling(float Tolerance = SMALL_NUMBER) { Scale3D = FVector(1.f, 1.f, 1.f); Rotation.Normalize(Tolerance); }

	FORCEINLINE void NormalizeRotation() { Rotation.Normalize(); }
	FORCEINLINE bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
	FORCEINLINE bool ContainsNaN() const { return Translation.ContainsNaN() || Rotation.ContainsNaN() || Scale3D.ContainsNaN(); }
	FORCEINLINE float GetDeterminant() const { return Scale3D.X * Scale3D.Y * Scale3D.Z; }
	FORCEINLINE float GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
	FORCEINLINE float GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }

	/** The transformed unit axis, scale included. */
	FORCEINLINE FVector GetScaledAxis(EAxis::Type InAxis) const
	{
		if (InAxis == EAxis::X) { return TransformVector(FVector(1.f, 0.f, 0.f)); }
		if (InAxis == EAxis::Y) { return TransformVector(FVector(0.f, 1.f, 0.f)); }
		return TransformVector(FVector(0.f, 0.f, 1.f));
	}
	/** The rotated unit axis, scale ignored. */
	FORCEINLINE FVector GetUnitAxis(EAxis::Type InAxis) const
	{
		if (InAxis == EAxis::X) { return TransformVectorNoScale(FVector(1.f, 0.f, 0.f)); }
		if (InAxis == EAxis::Y) { return TransformVectorNoScale(FVector(0.f, 1.f, 0.f)); }
		return TransformVectorNoScale(FVector(0.f, 0.f, 1.f));
	}

	// ----- Transforming -----

	FORCEINLINE FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
	FORCEINLINE FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
	FORCEINLINE FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
	FORCEINLINE FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
	FORCEINLINE FVector4 TransformFVector4(const FVector4& V) const
	{
		// W = 1 is a point, W = 0 a direction; the translation enters in proportion to W.
		const FVector Transformed = Rotation.RotateVector(Scale3D * FVector(V.X, V.Y, V.Z)) + Translation * V.W;
		return FVector4(Transformed, V.W);
	}

	/** Rotation^-1 (V - Translation), divided per component by the scale (0 where the scale is ~0). */
	FORCEINLINE FVector InverseTransformPosition(const FVector& V) const
	{
		return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
	}
	FORCEINLINE FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
	FORCEINLINE FVector InverseTransformVector(const FVector& V) const
	{
		return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D);
	}
	FORCEINLINE FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }

	/** Rotation * Q: Q expressed in this transform's parent frame. */
	FORCEINLINE FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
	/** Rotation^-1 * Q: Q expressed in this transform's own frame. */
	FORCEINLINE FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

	/**
	 * The transform that undoes this one, in the same scale-rotation-translation form: Rotation^-1,
	 * safe reciprocal scale S' and translation -Rotation^-1(S' * Translation). Exact for uniform
	 * scale; under non-uniform scale with rotation the true inverse has no such form and this
	 * applies the reciprocal scale before the inverse rotation. When every scale component is ~0
	 * nothing can be undone and the identity is returned.
	 */
	FORCEINLINE FTransform Inverse() const
	{
		if (FMath::Abs(Scale3D.X) <= SMALL_NUMBER && FMath::Abs(Scale3D.Y) <= SMALL_NUMBER && FMath::Abs(Scale3D.Z) <= SMALL_NUMBER)
		{
			return FTransform();
		}
		const FQuat InvRotation = Rotation.Inverse();
		const FVector InvScale3D = GetSafeScaleReciprocal(Scale3D);
		const FVector InvTranslation = InvRotation.RotateVector(InvScale3D * -Translation);
		return FTransform(InvRotation, InvTranslation, InvScale3D);
	}

	/** Per component 1/s, or 0 where |s| <= Tolerance, so a collapsed axis stays collapsed instead of exploding. */
	static FORCEINLINE FVector GetSafeScaleReciprocal(const FVector& InScale, float Tolerance = SMALL_NUMBER)
	{
		return FVector(FMath::Abs(InScale.X) <= Tolerance ? 0.f : 1.f / InScale.X,
			FMath::Abs(InScale.Y) <= Tolerance ? 0.f : 1.f / InScale.Y,
			FMath::Abs(InScale.Z) <= Tolerance ? 0.f : 1.f / InScale.Z);
	}
	static FORCEINLINE bool AnyHasNegativeScale(const FVector& InScale3D, const FVector& InOtherScale3D)
	{
		return InScale3D.X < 0.f || InScale3D.Y < 0.f || InScale3D.Z < 0.f || InOtherScale3D.X < 0.f || InOtherScale3D.Y < 0.f ||
			   InOtherScale3D.Z < 0.f;
	}

	// ----- Composition -----

	/**
	 * This, then Other: (A * B).TransformPosition(P) == B.TransformPosition(A.TransformPosition(P)).
	 * Rotation = B.Rotation * A.Rotation, Scale3D = A.Scale3D * B.Scale3D and
	 * Translation = B.Rotation(B.Scale3D * A.Translation) + B.Translation. With a negative scale
	 * the product is formed as matrices and split again, keeping the signs of the scale.
	 */
	FORCEINLINE FTransform operator*(const FTransform& Other) const
	{
		FTransform Output;
		Multiply(&Output, this, &Other);
		return Output;
	}
	FORCEINLINE void operator*=(const FTransform& Other) { Multiply(this, this, &Other); }
	FORCEINLINE FTransform operator*(const FQuat& Other) const { return *this * FTransform(Other); }
	FORCEINLINE void operator*=(const FQuat& Other) { *this = *this * FTransform(Other); }

	/** *OutTransform = *A * *B (it may be A or B), reading the parts component by component as any operand allows. */
	static FORCEINLINE void Multiply(FTransform* OutTransform, const FTransform* A, const FTransform* B)
	{
		MultiplyImpl<false>(OutTransform, A, B);
	}
	/**
	 * Multiply for operands whose parts were last written whole (by a copy of the transform or
	 * of the part, or by the *WholeParts functions), as the transforms kept in a pose are. Each
	 * part is read in one piece, which a store of the whole part hands straight on; had the part
	 * just been written component by component, the load would wait for those stores to reach
	 * memory. Same bits as Multiply; in the pose it saves about 8 ns per bone-step over reading
	 * component by component (BM_StandardWorkload_SingleTreeNodes, BM_StandardWorkload_MeshNode).
	 */
	static FORCEINLINE void MultiplyWholeParts(FTransform* OutTransform, const FTransform* A, const FTransform* B)
	{
		MultiplyImpl<true>(OutTransform, A, B);
	}

	/**
	 * This transform relative to Other: the R with R * Other == this (exact for uniform scale).
	 * Scale3D * 1/Other.Scale3D (safe reciprocal), Other.Rotation^-1 * Rotation and
	 * Other.Rotation^-1 (Translation - Other.Translation) * 1/Other.Scale3D.
	 * A non-normalised Other rotation gives the identity.
	 *
	 * Inline, with a path for an Other of exactly unit scale, the common case of a parent bone in
	 * a pose blend: its safe reciprocal is exactly 1 and a product by exactly 1 changes no bit, so
	 * that path leaves out the three divisions and six products and gives the general result bit
	 * for bit (BM_GetRelativeTransform in the engine benchmarks times both).
	 */
	FORCEINLINE FTransform GetRelativeTransform(const FTransform& Other) const
	{
		FTransform Output;
		GetRelativeTransform(&Output, this, &Other);
		return Output;
	}
	/**
	 * *OutTransform = Base->GetRelativeTransform(*Other), written into *OutTransform part by part
	 * (it may be Base or Other). A transform built aside and copied in is read back whole before
	 * its parts have reached memory, which stalls a caller that keeps the result in an array (the
	 * pose blend: BM_StandardWorkload_SingleTreeNodes).
	 */
	static FORCEINLINE void GetRelativeTransform(FTransform* OutTransform, const FTransform* Base, const FTransform* Other)
	{
		GetRelativeTransformImpl<false>(OutTransform, Base, Other);
	}
	/** GetRelativeTransform for operands whose parts were last written whole (see MultiplyWholeParts). */
	static FORCEINLINE void GetRelativeTransformWholeParts(FTransform* OutTransform, const FTransform* Base, const FTransform* Other)
	{
		GetRelativeTransformImpl<true>(OutTransform, Base, Other);
	}
#if YURAYU_TRANSFORM_SSE
	/**
	 * Four GetRelativeTransformWholeParts(Out[L], Base[L], Other[L]) at once, lane L of the SSE
	 * registers holding the components of transform L, so that the products of four bones share
	 * instructions instead of one bone filling four lanes. Every lane performs the unit-scale
	 * path's operations in its order, on the same operands in the same places (FQuat::operator*,
	 * FQuat::RotateVector as Simd computes them), and takes that path exactly when a single call
	 * would; a lane outside it is then made by that single call. The bits are those of the four
	 * calls. All inputs are read before the first store, but no Out may be another lane's input.
	 */
	static FORCEINLINE void GetFourRelativeTransformsWholeParts(FTransform* const Out[4], const FTransform* const Base[4], const FTransform* const Other[4])
	{
		const Simd::FFour B = Simd::LoadFour(Base);
		const Simd::FFour O = Simd::LoadFour(Other);

		// The single call's test: Other's scale exactly one, no part of Base's below zero (both
		// ordered comparisons, false for a NaN) and |1 - (((X X + Y Y) + Z Z) + W W)| below the
		// threshold of FQuat::IsNormalized.
		const __m128 One = _mm_set1_ps(1.f);
		const __m128 UnitScale = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(O.SX, One), _mm_cmpeq_ps(O.SY, One)), _mm_cmpeq_ps(O.SZ, One));
		const __m128 SizeSquared = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(O.QX, O.QX), _mm_mul_ps(O.QY, O.QY)), _mm_mul_ps(O.QZ, O.QZ)),
			_mm_mul_ps(O.QW, O.QW));
		const __m128 Distance = _mm_andnot_ps(_mm_set1_ps(-0.f), _mm_sub_ps(One, SizeSquared));
		const __m128 Normalized = _mm_cmplt_ps(Distance, _mm_set1_ps(THRESH_QUAT_NORMALIZED));
		const int FastLanes = _mm_movemask_ps(_mm_andnot_ps(Simd::AnyBelowZero(B), _mm_and_ps(UnitScale, Normalized)));

		// Inverse (IX, IY, IZ, OW) = Other.Rotation with X, Y, Z negated; -IX is O.QX again.
		const __m128 Sign = _mm_set1_ps(-0.f);
		const __m128 IX = _mm_xor_ps(O.QX, Sign), IY = _mm_xor_ps(O.QY, Sign), IZ = _mm_xor_ps(O.QZ, Sign);
		Simd::FFour R;
		Simd::QuatProductFour(IX, IY, IZ, O.QW, O.QX, O.QY, O.QZ, B, R);
		// Simd::RotateVector(Inverse, Base.Translation - Other.Translation).
		Simd::RotateVectorFour(IX, IY, IZ, O.QW, _mm_sub_ps(B.TX, O.TX), _mm_sub_ps(B.TY, O.TY), _mm_sub_ps(B.TZ, O.TZ), R);
		// The scale is Base's.
		R.SX = B.SX;
		R.SY = B.SY;
		R.SZ = B.SZ;
		Simd::StoreFour(Out, R);
		if (FastLanes != 0xF)
		{
			for (int Lane = 0; Lane < 4; ++Lane)
			{
				if (!((FastLanes >> Lane) & 1))
				{
					GetRelativeTransformWholeParts(Out[Lane], Base[Lane], Other[Lane]);
				}
			}
		}
	}
	/**
	 * Four MultiplyWholeParts(Out[L], A[L], B[L]) at once, a transform in each lane as in
	 * GetFourRelativeTransformsWholeParts: the lanes do MultiplyImpl's operations in its order,
	 * and a lane with a scale part below zero (the matrix path) is made by the single call. The
	 * bits are those of the four calls. No Out may be another lane's input.
	 */
	static FORCEINLINE void MultiplyFourWholeParts(FTransform* const Out[4], const FTransform* const A[4], const FTransform* const B[4])
	{
		const Simd::FFour FA = Simd::LoadFour(A);
		const Simd::FFour FB = Simd::LoadFour(B);
		const int MatrixLanes = _mm_movemask_ps(_mm_or_ps(Simd::AnyBelowZero(FA), Simd::AnyBelowZero(FB)));
		const __m128 Sign = _mm_set1_ps(-0.f);
		Simd::FFour R;
		// Simd::QuatProduct(B.Rotation, A.Rotation), then Simd::RotateVector(B.Rotation, B.Scale3D * A.Translation) + B.Translation.
		Simd::QuatProductFour(FB.QX, FB.QY, FB.QZ, FB.QW, _mm_xor_ps(FB.QX, Sign), _mm_xor_ps(FB.QY, Sign), _mm_xor_ps(FB.QZ, Sign), FA, R);
		Simd::RotateVectorFour(FB.QX, FB.QY, FB.QZ, FB.QW, _mm_mul_ps(FB.SX, FA.TX), _mm_mul_ps(FB.SY, FA.TY), _mm_mul_ps(FB.SZ, FA.TZ), R);
		R.TX = _mm_add_ps(R.TX, FB.TX);
		R.TY = _mm_add_ps(R.TY, FB.TY);
		R.TZ = _mm_add_ps(R.TZ, FB.TZ);
		R.SX = _mm_mul_ps(FA.SX, FB.SX);
		R.SY = _mm_mul_ps(FA.SY, FB.SY);
		R.SZ = _mm_mul_ps(FA.SZ, FB.SZ);
		Simd::StoreFour(Out, R);
		if (MatrixLanes != 0)
		{
			for (int Lane = 0; Lane < 4; ++Lane)
			{
				if ((MatrixLanes >> Lane) & 1)
				{
					MultiplyWholeParts(Out[Lane], A[Lane], B[Lane]);
				}
			}
		}
	}
#endif
	/** GetRelativeTransform for any scale, negative scales through matrices. */
	CORE_API FTransform GetRelativeTransformGeneral(const FTransform& Other) const;
	/** The R with this * R == Other (exact for uniform scale): undo this transform, then apply Other. */
	CORE_API FTransform GetRelativeTransformReverse(const FTransform& Other) const;
	/** Replaces this with GetRelativeTransform(ParentTransform). */
	FORCEINLINE void SetToRelativeTransform(const FTransform& ParentTransform) { GetRelativeTransform(this, this, &ParentTransform); }

	// ----- Interpolation and comparison -----

	/** Per part blend: translation and scale linearly, rotation along the shorter arc (normalised). */
	FORCEINLINE void Blend(const FTransform& Atom1, const FTransform& Atom2, float Alpha)
	{
		if (Alpha <= 0.00001f)
		{
			*this = Atom1;
		}
		else if (Alpha >= 1.f - 0.00001f)
		{
			*this = Atom2;
		}
		else
		{
			Translation = FMath::Lerp(Atom1.Translation, Atom2.Translation, Alpha);
			Scale3D = FMath::Lerp(Atom1.Scale3D, Atom2.Scale3D, Alpha);
			Rotation = FQuat::FastLerp(Atom1.Rotation, Atom2.Rotation, Alpha);
			Rotation.Normalize();
		}
	}
	FORCEINLINE void BlendWith(const FTransform& OtherAtom, float Alpha)
	{
		const FTransform Self = *this;
		Blend(Self, OtherAtom, Alpha);
	}

	/** All three parts within Tolerance; rotations q and -q count as equal. */
	FORCEINLINE bool Equals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
			   Scale3D.Equals(Other.Scale3D, Tolerance);
	}
	FORCEINLINE bool EqualsNoScale(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
	}
	FORCEINLINE bool RotationEquals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance);
	}
	FORCEINLINE bool TranslationEquals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Translation.Equals(Other.Translation, Tolerance);
	}
	FORCEINLINE bool Scale3DEquals(const FTransform& Other, float Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Scale3D.Equals(Other.Scale3D, Tolerance);
	}
	FORCEINLINE bool IsIdentity(float Tolerance = KINDA_SMALL_NUMBER) const { return Equals(FTransform(), Tolerance); }

	// ----- Matrices -----

	/** Row-vector matrix of scale, rotation and translation. */
	CORE_API FMatrix ToMatrixWithScale() const;
	CORE_API FMatrix ToMatrixNoScale() const;
	/** Splits an affine matrix into scale, rotation and translation; a mirroring shows as negative X scale. */
	CORE_API void SetFromMatrix(const FMatrix& InMatrix);

	CORE_API FString ToString() const;
	CORE_API FString ToHumanReadableString() const;

private:
	static CORE_API void MultiplyUsingMatrixWithScale(FTransform* OutTransform, const FTransform* A, const FTransform* B);

	template <bool bWholeParts>
	static FORCEINLINE void MultiplyImpl(FTransform* OutTransform, const FTransform* A, const FTransform* B)
	{
		if (AnyHasNegativeScale(A->Scale3D, B->Scale3D))
		{
			MultiplyUsingMatrixWithScale(OutTransform, A, B);
			return;
		}
#if YURAYU_TRANSFORM_SSE
		// Four lanes at a time, each lane doing the scalar formula's operations in its order
		// (FQuat::operator*, FQuat::RotateVector), so the bits are the scalar ones.
		// Everything is loaded before the first store: OutTransform may be A or B.
		using Load = Simd::TLoad<bWholeParts>;
		const __m128 QA = Load::Rotation(A);
		const __m128 QB = Load::Rotation(B);
		const __m128 TA = Load::Translation(A);
		const __m128 TB = Load::Translation(B);
		const __m128 SA = Load::Scale(A);
		const __m128 SB = Load::Scale(B);
		const __m128 Rotation = Simd::QuatProduct(QB, QA);
		const __m128 Translation = _mm_add_ps(Simd::RotateVector(QB, _mm_mul_ps(SB, TA)), TB);
		Simd::Store(OutTransform, Rotation, Translation, _mm_mul_ps(SA, SB));
#else
		// Copies first: OutTransform may be A or B.
		const FQuat QA = A->Rotation;
		const FQuat QB = B->Rotation;
		const FVector TA = A->Translation;
		const FVector TB = B->Translation;
		const FVector SA = A->Scale3D;
		const FVector SB = B->Scale3D;
		OutTransform->Rotation = QB * QA;
		OutTransform->Scale3D = SA * SB;
		OutTransform->Translation = QB.RotateVector(SB * TA) + TB;
#endif
	}

	template <bool bWholeParts>
	static FORCEINLINE void GetRelativeTransformImpl(FTransform* OutTransform, const FTransform* Base, const FTransform* Other)
	{
		if (Other->Scale3D.X == 1.f && Other->Scale3D.Y == 1.f && Other->Scale3D.Z == 1.f
			&& !(Base->Scale3D.X < 0.f || Base->Scale3D.Y < 0.f || Base->Scale3D.Z < 0.f) && Other->Rotation.IsNormalized())
		{
#if YURAYU_TRANSFORM_SSE
			// Lane by lane Other.Rotation^-1 * Rotation and Other.Rotation^-1 (Translation -
			// Other.Translation) as FQuat and FVector compute them (see MultiplyImpl).
			using Load = Simd::TLoad<bWholeParts>;
			const __m128 InverseRot = _mm_xor_ps(Load::Rotation(Other), Simd::SignMask(1, 1, 1, 0));
			const __m128 RelativeRotation = Simd::QuatProduct(InverseRot, Load::Rotation(Base));
			const __m128 RelativeTranslation =
				Simd::RotateVector(InverseRot, _mm_sub_ps(Load::Translation(Base), Load::Translation(Other)));
			Simd::Store(OutTransform, RelativeRotation, RelativeTranslation, Load::Scale(Base));
#else
			const FQuat InverseRot = Other->Rotation.Inverse();
			const FQuat RelativeRotation = InverseRot * Base->Rotation;
			const FVector RelativeTranslation = InverseRot.RotateVector(Base->Translation - Other->Translation);
			const FVector RelativeScale = Base->Scale3D;
			// Component by component: a vector copied whole is moved through memory in 8-byte
			// pieces, which then wait for the separate 4-byte stores of its parts.
			OutTransform->Rotation.X = RelativeRotation.X;
			OutTransform->Rotation.Y = RelativeRotation.Y;
			OutTransform->Rotation.Z = RelativeRotation.Z;
			OutTransform->Rotation.W = RelativeRotation.W;
			OutTransform->Translation.X = RelativeTranslation.X;
			OutTransform->Translation.Y = RelativeTranslation.Y;
			OutTransform->Translation.Z = RelativeTranslation.Z;
			OutTransform->Scale3D.X = RelativeScale.X;
			OutTransform->Scale3D.Y = RelativeScale.Y;
			OutTransform->Scale3D.Z = RelativeScale.Z;
#endif
			return;
		}
		*OutTransform = Base->GetRelativeTransformGeneral(*Other);
	}

#if YURAYU_TRANSFORM_SSE
	/**
	 * The composition's quaternion and vector math on SSE registers: a quaternion as (X, Y, Z, W),
	 * a vector as (X, Y, Z, any). Every lane performs exactly the multiplications, additions and
	 * subtractions of the scalar FQuat and FVector operators, in the same order; a subtraction
	 * a - b is computed as a + (-b), which IEEE arithmetic defines to be the same operation, and a
	 * product with a negated factor is the negated product, rounding being symmetric. The spare
	 * fourth lane of a vector carries a neighbouring component and is never stored.
	 */
	struct Simd
	{
		static FORCEINLINE __m128 SignMask(int X, int Y, int Z, int W)
		{
			return _mm_castsi128_ps(_mm_set_epi32(W ? INT32_MIN : 0, Z ? INT32_MIN : 0, Y ? INT32_MIN : 0, X ? INT32_MIN : 0));
		}
		template <int L0, int L1, int L2, int L3>
		static FORCEINLINE __m128 Shuffle(__m128 V)
		{
			return _mm_shuffle_ps(V, V, _MM_SHUFFLE(L3, L2, L1, L0));
		}

		/**
		 * Reading the parts of a transform: with bWholeParts each part in one piece (the
		 * translation's fourth lane is then Scale3D.X; the pieces are 16 bytes at offsets 0 and
		 * 16 and 8 bytes at 32, where Store and a copy of a transform write them), otherwise
		 * component by component, which any store of the part can hand on. A transform is
		 * aligned to 4 bytes only (in a list of bone transforms, say), so every wide access is
		 * one that allows any address.
		 */
		template <bool bWholeParts>
		struct TLoad
		{
			static FORCEINLINE const float* Floats(const FTransform* T) { return reinterpret_cast<const float*>(T); }
			static FORCEINLINE __m128 Rotation(const FTransform* T)
			{
				if constexpr (bWholeParts)
				{
					return _mm_loadu_ps(Floats(T));
				}
				return _mm_setr_ps(T->Rotation.X, T->Rotation.Y, T->Rotation.Z, T->Rotation.W);
			}
			static FORCEINLINE __m128 Translation(const FTransform* T)
			{
				if constexpr (bWholeParts)
				{
					return _mm_loadu_ps(Floats(T) + 4);
				}
				return _mm_setr_ps(T->Translation.X, T->Translation.Y, T->Translation.Z, 0.f);
			}
			static FORCEINLINE __m128 Scale(const FTransform* T)
			{
				if constexpr (bWholeParts)
				{
					// (T.X, T.Y, T.Z, S.X) and (S.Y, S.Z) give (S.X, S.Y, S.Z, S.Z).
					const __m128 Low = _mm_loadu_ps(Floats(T) + 4);
					const __m128 High = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(Floats(T) + 8));
					return Shuffle<0, 2, 3, 3>(_mm_shuffle_ps(Low, High, _MM_SHUFFLE(1, 0, 3, 3)));
				}
				return _mm_setr_ps(T->Scale3D.X, T->Scale3D.Y, T->Scale3D.Z, 0.f);
			}
		};
		/**
		 * Four transforms, one per lane: every component in a register of its own, as the
		 * whole-part loads read them (rotations at 0, translations with the scale's X at 16,
		 * the scale's Y and Z at 32) and Store writes them.
		 */
		struct FFour
		{
			__m128 QX, QY, QZ, QW, TX, TY, TZ, SX, SY, SZ;
		};
		static FORCEINLINE FFour LoadFour(const FTransform* const T[4])
		{
			using Load = TLoad<true>;
			FFour F;
			F.QX = Load::Rotation(T[0]);
			F.QY = Load::Rotation(T[1]);
			F.QZ = Load::Rotation(T[2]);
			F.QW = Load::Rotation(T[3]);
			_MM_TRANSPOSE4_PS(F.QX, F.QY, F.QZ, F.QW);
			F.TX = Load::Translation(T[0]);
			F.TY = Load::Translation(T[1]);
			F.TZ = Load::Translation(T[2]);
			F.SX = Load::Translation(T[3]);
			_MM_TRANSPOSE4_PS(F.TX, F.TY, F.TZ, F.SX);
			const __m128 YZ01 = _mm_unpacklo_ps(LoadScaleYZ(T[0]), LoadScaleYZ(T[1])); // Y0 Y1 Z0 Z1
			const __m128 YZ23 = _mm_unpacklo_ps(LoadScaleYZ(T[2]), LoadScaleYZ(T[3]));
			F.SY = _mm_movelh_ps(YZ01, YZ23);
			F.SZ = _mm_movehl_ps(YZ23, YZ01);
			return F;
		}
		static FORCEINLINE void StoreFour(FTransform* const T[4], const FFour& F)
		{
			__m128 Q0 = F.QX, Q1 = F.QY, Q2 = F.QZ, Q3 = F.QW;
			_MM_TRANSPOSE4_PS(Q0, Q1, Q2, Q3);
			__m128 T0 = F.TX, T1 = F.TY, T2 = F.TZ, T3 = F.SX;
			_MM_TRANSPOSE4_PS(T0, T1, T2, T3);
			const __m128 YZ01 = _mm_unpacklo_ps(F.SY, F.SZ); // Y0 Z0 Y1 Z1
			const __m128 YZ23 = _mm_unpackhi_ps(F.SY, F.SZ);
			const __m128 Rotations[4] = {Q0, Q1, Q2, Q3};
			const __m128 Translations[4] = {T0, T1, T2, T3};
			for (int Lane = 0; Lane < 4; ++Lane)
			{
				float* Floats = reinterpret_cast<float*>(T[Lane]);
				_mm_storeu_ps(Floats, Rotations[Lane]);
				_mm_storeu_ps(Floats + 4, Translations[Lane]);
			}
			_mm_storel_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(T[0]) + 8), YZ01);
			_mm_storeh_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(T[1]) + 8), YZ01);
			_mm_storel_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(T[2]) + 8), YZ23);
			_mm_storeh_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(T[3]) + 8), YZ23);
		}
		/** All ones in the lanes with a scale part below zero (ordered: not for a NaN or -0). */
		static FORCEINLINE __m128 AnyBelowZero(const FFour& F)
		{
			const __m128 Zero = _mm_setzero_ps();
			return _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(F.SX, Zero), _mm_cmplt_ps(F.SY, Zero)), _mm_cmplt_ps(F.SZ, Zero));
		}
		/**
		 * QuatProduct(P, Q) in four lanes, into R's rotation: P's components and their negations
		 * (NX = -PX ...) as QuatProduct's sign masks make them, the four signed products summed
		 * left to right with P's part first in every product.
		 */
		static FORCEINLINE void QuatProductFour(__m128 PX, __m128 PY, __m128 PZ, __m128 PW, __m128 NX, __m128 NY, __m128 NZ, const FFour& Q, FFour& R)
		{
			R.QX = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(PW, Q.QX), _mm_mul_ps(PX, Q.QW)), _mm_mul_ps(PY, Q.QZ)), _mm_mul_ps(NZ, Q.QY));
			R.QY = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(PW, Q.QY), _mm_mul_ps(NX, Q.QZ)), _mm_mul_ps(PY, Q.QW)), _mm_mul_ps(PZ, Q.QX));
			R.QZ = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(PW, Q.QZ), _mm_mul_ps(PX, Q.QY)), _mm_mul_ps(NY, Q.QX)), _mm_mul_ps(PZ, Q.QW));
			R.QW = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(PW, Q.QW), _mm_mul_ps(NX, Q.QX)), _mm_mul_ps(NY, Q.QY)), _mm_mul_ps(NZ, Q.QZ));
		}
		/** RotateVector(P, V) in four lanes, into R's translation: T = 2 (P ^ V), V + T PW + P ^ T. */
		static FORCEINLINE void RotateVectorFour(__m128 PX, __m128 PY, __m128 PZ, __m128 PW, __m128 VX, __m128 VY, __m128 VZ, FFour& R)
		{
			const __m128 Two = _mm_set1_ps(2.f);
			const __m128 TX = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(PY, VZ), _mm_mul_ps(PZ, VY)), Two);
			const __m128 TY = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(PZ, VX), _mm_mul_ps(PX, VZ)), Two);
			const __m128 TZ = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(PX, VY), _mm_mul_ps(PY, VX)), Two);
			R.TX = _mm_add_ps(_mm_add_ps(VX, _mm_mul_ps(TX, PW)), _mm_sub_ps(_mm_mul_ps(PY, TZ), _mm_mul_ps(PZ, TY)));
			R.TY = _mm_add_ps(_mm_add_ps(VY, _mm_mul_ps(TY, PW)), _mm_sub_ps(_mm_mul_ps(PZ, TX), _mm_mul_ps(PX, TZ)));
			R.TZ = _mm_add_ps(_mm_add_ps(VZ, _mm_mul_ps(TZ, PW)), _mm_sub_ps(_mm_mul_ps(PX, TY), _mm_mul_ps(PY, TX)));
		}
		/** The scale's Y and Z in the low lanes: the 8 bytes at offset 32, as Store writes them. */
		static FORCEINLINE __m128 LoadScaleYZ(const FTransform* T)
		{
			return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(reinterpret_cast<const float*>(T) + 8));
		}
		static FORCEINLINE void Store(FTransform* T, __m128 Rotation, __m128 Translation, __m128 Scale)
		{
			float* Out = reinterpret_cast<float*>(T);
			const __m128 ZAndScaleX = _mm_shuffle_ps(Translation, Scale, _MM_SHUFFLE(0, 0, 2, 2)); // T.Z T.Z S.X S.X
			_mm_storeu_ps(Out, Rotation);
			_mm_storeu_ps(Out + 4, _mm_shuffle_ps(Translation, ZAndScaleX, _MM_SHUFFLE(2, 0, 1, 0)));
			_mm_storel_pi(reinterpret_cast<__m64*>(Out + 8), Shuffle<1, 2, 1, 2>(Scale));
		}

		/** A * B as FQuat::operator*: lane by lane the four signed products of the Hamilton product, summed left to right. */
		static FORCEINLINE __m128 QuatProduct(__m128 A, __m128 B)
		{
			const __m128 AX = Shuffle<0, 0, 0, 0>(A);
			const __m128 AY = Shuffle<1, 1, 1, 1>(A);
			const __m128 AZ = Shuffle<2, 2, 2, 2>(A);
			const __m128 AW = Shuffle<3, 3, 3, 3>(A);
			__m128 Sum = _mm_mul_ps(AW, B);
			Sum = _mm_add_ps(Sum, _mm_mul_ps(_mm_xor_ps(AX, SignMask(0, 1, 0, 1)), Shuffle<3, 2, 1, 0>(B)));
			Sum = _mm_add_ps(Sum, _mm_mul_ps(_mm_xor_ps(AY, SignMask(0, 0, 1, 1)), Shuffle<2, 3, 0, 1>(B)));
			Sum = _mm_add_ps(Sum, _mm_mul_ps(_mm_xor_ps(AZ, SignMask(1, 0, 0, 1)), Shuffle<1, 0, 3, 2>(B)));
			return Sum;
		}
		/** A ^ B as FVector::operator^: (A.Y B.Z - A.Z B.Y, A.Z B.X - A.X B.Z, A.X B.Y - A.Y B.X). */
		static FORCEINLINE __m128 Cross(__m128 A, __m128 B)
		{
			return _mm_sub_ps(_mm_mul_ps(Shuffle<1, 2, 0, 3>(A), Shuffle<2, 0, 1, 3>(B)),
				_mm_mul_ps(Shuffle<2, 0, 1, 3>(A), Shuffle<1, 2, 0, 3>(B)));
		}
		/** FQuat::RotateVector: T = 2 (Q.xyz ^ V), V + W T + Q.xyz ^ T. */
		static FORCEINLINE __m128 RotateVector(__m128 Q, __m128 V)
		{
			const __m128 T = _mm_mul_ps(Cross(Q, V), _mm_set1_ps(2.f));
			return _mm_add_ps(_mm_add_ps(V, _mm_mul_ps(T, Shuffle<3, 3, 3, 3>(Q))), Cross(Q, T));
		}
	};
#endif
};
static_assert(sizeof(FTransform) == 40, "FTransform::Simd reads and writes the parts at offsets 0, 16 and 28");
