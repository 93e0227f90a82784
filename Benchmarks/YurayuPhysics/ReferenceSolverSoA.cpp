// The structure-of-arrays reference: each coordinate in its own array, one row per height along
// the chains, a row stepped with SIMD lanes across chains. Compiled once per instruction set that
// the SIMD library knows; the widest one the processor supports is chosen at run time.
#undef HWY_TARGET_INCLUDE
// Highway includes this file again for each instruction set through this name, so it must follow
// the file if that is renamed or moved, and it must be set before foreach_target.h.
#define HWY_TARGET_INCLUDE "ReferenceSolverSoA.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include <algorithm>

#include "ReferenceSolvers.h"

#ifndef YURAYU_REFERENCE_SOLVER_SOA_ROWS
#define YURAYU_REFERENCE_SOLVER_SOA_ROWS
namespace YurayuBench
{
	// Borrowed pointers into the solver's arrays. The type sits outside the per-target namespace,
	// behind its own guard, so that the repeated passes over this file define it once and each
	// version of StepRows takes the same type.
	struct FRowArrays
	{
		float* X;
		float* Y;
		float* Z;
		float* PrevX;
		float* PrevY;
		float* PrevZ;
		// The rest positions are a single row of Stride floats, as only the anchors need them; the
		// six arrays above hold a row per height.
		const float* RestX;
		const float* RestY;
		const float* RestZ;
	};
}
#endif

// The functions up to HWY_AFTER_NAMESPACE are compiled for the current target's instruction set;
// the two macros must stay paired.
HWY_BEFORE_NAMESPACE();
namespace YurayuBench
{
namespace HWY_NAMESPACE
{
	namespace hn = hwy::HWY_NAMESPACE;

	// The same operations in the same order as the array-of-structs reference, lane by lane.
	void StepRows(const FReferenceScene& S, const FRowArrays& A, size_t Stride, float SwayOffset)
	{
		const hn::ScalableTag<float> D;
		// Known only per target. The loops advance by N without a remainder loop, so Stride must
		// be a multiple of N, and Load and Store need the arrays and each row start aligned to the
		// vector.
		const size_t N = hn::Lanes(D);
		const auto InvDt = hn::Set(D, 1.0f / S.DeltaTime);
		const auto Keep = hn::Set(D, 1.0f - S.Damping);
		const auto Dt = hn::Set(D, S.DeltaTime);
		const auto GravityZ = hn::Set(D, S.GravityOffsetZ);
		const auto Pull = hn::Set(D, S.StiffnessPull);
		const auto Spacing = hn::Set(D, S.BoneSpacing);
		const auto Tiny = hn::Set(D, 1e-8f);
		const auto Zero = hn::Zero(D);
		const auto One = hn::Set(D, 1.0f);
		const auto SphereX = hn::Set(D, S.SphereCenter[0]);
		const auto SphereY = hn::Set(D, S.SphereCenter[1]);
		const auto SphereZ = hn::Set(D, S.SphereCenter[2]);
		const float SphereReachScalar = S.SphereRadius + S.BoneRadius;
		const auto SphereReach = hn::Set(D, SphereReachScalar);
		// Squared as a scalar before it is spread over the lanes, the same product the scalar
		// reference compares with.
		const auto SphereReachSquared = hn::Set(D, SphereReachScalar * SphereReachScalar);
		const float CapsuleReachScalar = S.CapsuleRadius + S.BoneRadius;
		const auto CapsuleReach = hn::Set(D, CapsuleReachScalar);
		const auto CapsuleReachSquared = hn::Set(D, CapsuleReachScalar * CapsuleReachScalar);
		const float SegXScalar = S.CapsuleBottom[0] - S.CapsuleTop[0];
		const float SegYScalar = S.CapsuleBottom[1] - S.CapsuleTop[1];
		const float SegZScalar = S.CapsuleBottom[2] - S.CapsuleTop[2];
		const auto SegX = hn::Set(D, SegXScalar);
		const auto SegY = hn::Set(D, SegYScalar);
		const auto SegZ = hn::Set(D, SegZScalar);
		const auto InvSegLengthSquared = hn::Set(D, 1.0f / (SegXScalar * SegXScalar + SegYScalar * SegYScalar + SegZScalar * SegZScalar));
		const auto TopX = hn::Set(D, S.CapsuleTop[0]);
		const auto TopY = hn::Set(D, S.CapsuleTop[1]);
		const auto TopZ = hn::Set(D, S.CapsuleTop[2]);
		const auto Sway = hn::Set(D, SwayOffset);

		// Row 0: the anchors follow the animation.
		for (size_t C = 0; C < Stride; C += N)
		{
			// The old anchor row has to be saved before the rest row overwrites it below.
			hn::Store(hn::Load(D, A.X + C), D, A.PrevX + C);
			hn::Store(hn::Load(D, A.Y + C), D, A.PrevY + C);
			hn::Store(hn::Load(D, A.Z + C), D, A.PrevZ + C);
			hn::Store(hn::Load(D, A.RestX + C), D, A.X + C);
			hn::Store(hn::Add(hn::Load(D, A.RestY + C), Sway), D, A.Y + C);
			hn::Store(hn::Load(D, A.RestZ + C), D, A.Z + C);
		}

		// Rows must go from the top down, because each reads the finished row above as its
		// parents. Within a row the lanes are different chains and do not depend on each other.
		for (int32 Row = 1; Row <= S.BonesPerChain; ++Row)
		{
			// With a stride of 112, row 3 starts at 336 and its parents at 224.
			const size_t Here = static_cast<size_t>(Row) * Stride;
			const size_t Above = Here - Stride;
			for (size_t C = 0; C < Stride; C += N)
			{
				auto X = hn::Load(D, A.X + Here + C);
				auto Y = hn::Load(D, A.Y + Here + C);
				auto Z = hn::Load(D, A.Z + Here + C);
				const auto ParentX = hn::Load(D, A.X + Above + C);
				const auto ParentY = hn::Load(D, A.Y + Above + C);
				const auto ParentZ = hn::Load(D, A.Z + Above + C);

				// Separate multiplications and additions keep the rounding steps of the scalar
				// expressions as written. A fused MulAdd rounds once and could break the exact
				// match between the references.
				const auto VX = hn::Mul(hn::Mul(hn::Sub(X, hn::Load(D, A.PrevX + Here + C)), InvDt), Keep);
				const auto VY = hn::Mul(hn::Mul(hn::Sub(Y, hn::Load(D, A.PrevY + Here + C)), InvDt), Keep);
				const auto VZ = hn::Mul(hn::Mul(hn::Sub(Z, hn::Load(D, A.PrevZ + Here + C)), InvDt), Keep);
				hn::Store(X, D, A.PrevX + Here + C);
				hn::Store(Y, D, A.PrevY + Here + C);
				hn::Store(Z, D, A.PrevZ + Here + C);
				X = hn::Add(X, hn::Mul(VX, Dt));
				Y = hn::Add(Y, hn::Mul(VY, Dt));
				// Gravity is added to the displacement first and the sum to Z, the grouping of the
				// scalar statement.
				Z = hn::Add(Z, hn::Add(hn::Mul(VZ, Dt), GravityZ));

				X = hn::Add(X, hn::Mul(hn::Sub(ParentX, X), Pull));
				Y = hn::Add(Y, hn::Mul(hn::Sub(ParentY, Y), Pull));
				Z = hn::Add(Z, hn::Mul(hn::Sub(hn::Sub(ParentZ, Spacing), Z), Pull));

				{
					const auto DX = hn::Sub(X, SphereX), DY = hn::Sub(Y, SphereY), DZ = hn::Sub(Z, SphereZ);
					const auto DistSquared = hn::Add(hn::Add(hn::Mul(DX, DX), hn::Mul(DY, DY)), hn::Mul(DZ, DZ));
					// Lanes cannot branch one by one, so the push is computed for all of them and
					// this mask picks who takes it. A lane at distance zero may produce infinities
					// or NaN below, which the selection discards.
					const auto Hit = hn::And(hn::Le(DistSquared, SphereReachSquared), hn::Ge(DistSquared, Tiny));
					const auto Dist = hn::Sqrt(DistSquared);
					const auto Scale = hn::Div(hn::Sub(SphereReach, Dist), Dist);
					X = hn::IfThenElse(Hit, hn::Add(X, hn::Mul(DX, Scale)), X);
					Y = hn::IfThenElse(Hit, hn::Add(Y, hn::Mul(DY, Scale)), Y);
					Z = hn::IfThenElse(Hit, hn::Add(Z, hn::Mul(DZ, Scale)), Z);
				}
				{
					const auto RX = hn::Sub(X, TopX), RY = hn::Sub(Y, TopY), RZ = hn::Sub(Z, TopZ);
					auto T = hn::Mul(hn::Add(hn::Add(hn::Mul(RX, SegX), hn::Mul(RY, SegY)), hn::Mul(RZ, SegZ)), InvSegLengthSquared);
					// The scalar clamp to 0..1 without a branch.
					T = hn::Min(hn::Max(T, Zero), One);
					const auto QX = hn::Add(TopX, hn::Mul(SegX, T));
					const auto QY = hn::Add(TopY, hn::Mul(SegY, T));
					const auto QZ = hn::Add(TopZ, hn::Mul(SegZ, T));
					const auto DX = hn::Sub(X, QX), DY = hn::Sub(Y, QY), DZ = hn::Sub(Z, QZ);
					const auto DistSquared = hn::Add(hn::Add(hn::Mul(DX, DX), hn::Mul(DY, DY)), hn::Mul(DZ, DZ));
					// Strictly less here but less or equal for the sphere, as in the scalar
					// reference.
					const auto Hit = hn::And(hn::Lt(DistSquared, CapsuleReachSquared), hn::Ge(DistSquared, Tiny));
					const auto Scale = hn::Div(CapsuleReach, hn::Sqrt(DistSquared));
					X = hn::IfThenElse(Hit, hn::Add(QX, hn::Mul(DX, Scale)), X);
					Y = hn::IfThenElse(Hit, hn::Add(QY, hn::Mul(DY, Scale)), Y);
					Z = hn::IfThenElse(Hit, hn::Add(QZ, hn::Mul(DZ, Scale)), Z);
				}
				{
					const auto DX = hn::Sub(X, ParentX), DY = hn::Sub(Y, ParentY), DZ = hn::Sub(Z, ParentZ);
					const auto DistSquared = hn::Add(hn::Add(hn::Mul(DX, DX), hn::Mul(DY, DY)), hn::Mul(DZ, DZ));
					// Lanes too close to their parent get a scale of zero, which drops the
					// quotient and puts the point on the parent.
					const auto Scale = hn::IfThenElseZero(hn::Ge(DistSquared, Tiny), hn::Div(Spacing, hn::Sqrt(DistSquared)));
					// The stored row is what the next row loads as its parents.
					hn::Store(hn::Add(ParentX, hn::Mul(DX, Scale)), D, A.X + Here + C);
					hn::Store(hn::Add(ParentY, hn::Mul(DY, Scale)), D, A.Y + Here + C);
					hn::Store(hn::Add(ParentZ, hn::Mul(DZ, Scale)), D, A.Z + Here + C);
				}
			}
		}
	}

	// Compiled per target like StepRows, since the number of lanes differs between them.
	int32 LaneCount()
	{
		return static_cast<int32>(hn::Lanes(hn::ScalableTag<float>()));
	}
}
}
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace YurayuBench
{
	// Builds the table of the per-target versions that HWY_DYNAMIC_DISPATCH chooses from. It
	// belongs in the HWY_ONCE part, which is compiled in one pass only.
	HWY_EXPORT(StepRows);
	HWY_EXPORT(LaneCount);

	namespace
	{
		// Rows padded to whole vectors of the widest instruction set built (16 floats).
		constexpr size_t PadLanes = 16;
	}

	FSoAReferenceSolver::FSoAReferenceSolver(const FReferenceScene& InScene) : Scene(InScene)
	{
		// Rounds up to whole groups of 16: 100 chains give 115 / 16 = 7 groups, a stride of 112.
		// Vectors of 4, 8 or 16 floats then all divide a row evenly.
		Stride = (static_cast<size_t>(Scene.ChainCount) + PadLanes - 1) / PadLanes * PadLanes;
		const size_t Size = Stride * static_cast<size_t>(Scene.BonesPerChain + 1);
		// The memory comes uninitialised; the row loop at the end fills all lanes, padding
		// included, before the first step.
		for (hwy::AlignedFreeUniquePtr<float[]>* Array : {&X, &Y, &Z, &PrevX, &PrevY, &PrevZ})
		{
			*Array = hwy::AllocateAligned<float>(Size);
		}
		// Padding lanes hang a chain at the origin; they are stepped and never read.
		for (hwy::AlignedFreeUniquePtr<float[]>* Array : {&RestX, &RestY, &RestZ})
		{
			*Array = hwy::AllocateAligned<float>(Stride);
			// Zeroed before the real anchors are copied over the front, so the padding lanes hold
			// finite numbers.
			std::fill(Array->get(), Array->get() + Stride, 0.0f);
		}
		for (int32 Chain = 0; Chain < Scene.ChainCount; ++Chain)
		{
			RestX[Chain] = Scene.AnchorX[Chain];
			RestY[Chain] = Scene.AnchorY[Chain];
			RestZ[Chain] = Scene.AnchorZ[Chain];
		}
		for (int32 Row = 0; Row <= Scene.BonesPerChain; ++Row)
		{
			for (size_t Lane = 0; Lane < Stride; ++Lane)
			{
				const size_t I = static_cast<size_t>(Row) * Stride + Lane;
				// No velocity at the start, as in the array-of-structs reference.
				X[I] = PrevX[I] = RestX[Lane];
				Y[I] = PrevY[I] = RestY[Lane];
				Z[I] = PrevZ[I] = RestZ[Lane] - Scene.BoneSpacing * Row;
			}
		}
	}

	void FSoAReferenceSolver::Step(float SwayOffset)
	{
		// Filled by position, so the order must match the members of FRowArrays; swapping two of
		// the same type would still compile.
		const FRowArrays Arrays{X.get(), Y.get(), Z.get(), PrevX.get(), PrevY.get(), PrevZ.get(), RestX.get(), RestY.get(), RestZ.get()};
		HWY_DYNAMIC_DISPATCH(StepRows)(Scene, Arrays, Stride, SwayOffset);
	}

	FVector FSoAReferenceSolver::GetPosition(int32 Chain, int32 Bone) const
	{
		// Row first, then chain, the transpose of the other solver's layout: bone 3 of chain 7
		// with a stride of 112 is element 343.
		const size_t I = static_cast<size_t>(Bone) * Stride + static_cast<size_t>(Chain);
		return FVector(X[I], Y[I], Z[I]);
	}

	int32 FSoAReferenceSolver::GetLaneCount()
	{
		// Goes through the same dispatch as Step, so it reports the width the step really uses.
		return HWY_DYNAMIC_DISPATCH(LaneCount)();
	}
}
#endif
