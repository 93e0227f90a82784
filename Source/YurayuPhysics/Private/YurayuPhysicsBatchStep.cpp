// The lockstep step: one step of every bone of every lane, the lanes being nodes of one shape. Each
// lane goes through exactly the operations of the scalar step (YurayuPhysicsStep.h and the
// collision responses of YurayuPhysicsCollision.cpp), in the same order and with the same
// roundings: additions, multiplications, divisions and square roots of single-precision floats,
// which IEEE arithmetic rounds alike in a vector lane and in a scalar register. A branch of the
// scalar step becomes a selection between both of its outcomes, with the comparison written as
// the scalar one reads, so that a NaN takes the same side. No product is fused with a sum (the
// build forbids contraction and no fused operation is called). Compiled once per instruction set
// the SIMD library knows; the widest one the processor has is chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "YurayuPhysicsBatchStep.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "YurayuPhysicsBatchGroup.h"

HWY_BEFORE_NAMESPACE();
namespace YurayuPhysics
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Up to eight lanes at once; narrower instruction sets take the lanes in several chunks.
using FTag = hn::CappedTag<float, BatchLayout::Lanes>;
using FVec = hn::Vec<FTag>;
using FMask = hn::Mask<FTag>;

struct FVec3
{
	FVec X, Y, Z;
};

HWY_INLINE FVec3 Sub3(const FVec3& A, const FVec3& B) { return {hn::Sub(A.X, B.X), hn::Sub(A.Y, B.Y), hn::Sub(A.Z, B.Z)}; }
HWY_INLINE FVec3 Add3(const FVec3& A, const FVec3& B) { return {hn::Add(A.X, B.X), hn::Add(A.Y, B.Y), hn::Add(A.Z, B.Z)}; }
HWY_INLINE FVec3 Scale3(const FVec3& A, FVec S) { return {hn::Mul(A.X, S), hn::Mul(A.Y, S), hn::Mul(A.Z, S)}; }
HWY_INLINE FVec3 Select3(FMask M, const FVec3& Yes, const FVec3& No)
{
	return {hn::IfThenElse(M, Yes.X, No.X), hn::IfThenElse(M, Yes.Y, No.Y), hn::IfThenElse(M, Yes.Z, No.Z)};
}
// (A.X * B.X + A.Y * B.Y) + A.Z * B.Z, the order of FVector's dot product and squared size.
HWY_INLINE FVec Dot3(const FVec3& A, const FVec3& B)
{
	return hn::Add(hn::Add(hn::Mul(A.X, B.X), hn::Mul(A.Y, B.Y)), hn::Mul(A.Z, B.Z));
}
HWY_INLINE FVec3 Cross3(const FVec3& A, const FVec3& B)
{
	return {hn::Sub(hn::Mul(A.Y, B.Z), hn::Mul(A.Z, B.Y)), hn::Sub(hn::Mul(A.Z, B.X), hn::Mul(A.X, B.Z)),
		hn::Sub(hn::Mul(A.X, B.Y), hn::Mul(A.Y, B.X))};
}

// FVector::GetSafeNormal: unchanged at a squared size of exactly 1, zero below SMALL_NUMBER,
// otherwise times 1 / sqrt of the squared size.
HWY_INLINE FVec3 SafeNormal3(FTag D, const FVec3& V)
{
	const FVec SquareSum = Dot3(V, V);
	const FMask Unit = hn::Eq(SquareSum, hn::Set(D, 1.0f));
	const FMask Tiny = hn::Lt(SquareSum, hn::Set(D, SMALL_NUMBER));
	const FVec Scale = hn::Div(hn::Set(D, 1.0f), hn::Sqrt(SquareSum));
	return Select3(Unit, V, {hn::IfThenZeroElse(Tiny, hn::Mul(V.X, Scale)), hn::IfThenZeroElse(Tiny, hn::Mul(V.Y, Scale)),
		hn::IfThenZeroElse(Tiny, hn::Mul(V.Z, Scale))});
}

// FQuat::RotateVector: T = (Q x V) * 2; V + T * W + Q x T.
HWY_INLINE FVec3 Rotate3(const FVec3& Q, FVec W, const FVec3& V, FVec Two)
{
	const FVec3 T = Scale3(Cross3(Q, V), Two);
	return Add3(Add3(V, Scale3(T, W)), Cross3(Q, T));
}

class FChunk
{
public:
	FChunk(FTag InD, size_t InOffset) : D(InD), Offset(InOffset) {}

	FVec Load(const float* Rows, int32 Row) const { return hn::LoadU(D, Rows + static_cast<size_t>(Row) * BatchLayout::Lanes + Offset); }
	FVec3 Load3(const float* Rows, int32 Row) const { return {Load(Rows, Row), Load(Rows, Row + 1), Load(Rows, Row + 2)}; }
	void Store(FVec V, float* Rows, int32 Row) const { hn::StoreU(V, D, Rows + static_cast<size_t>(Row) * BatchLayout::Lanes + Offset); }
	void Store3(const FVec3& V, float* Rows, int32 Row) const
	{
		Store(V.X, Rows, Row);
		Store(V.Y, Rows, Row + 1);
		Store(V.Z, Rows, Row + 2);
	}

	const FTag D;
	const size_t Offset;
};

// AdjustBySphereCollision for one limit.
HWY_INLINE FVec3 CollideSphere(const FChunk& C, const float* Sphere, const FVec3& Location, FVec BoneRadius, FMask bInset)
{
	using namespace BatchLayout;
	const FTag D = C.D;
	const FVec LimitRadius = C.Load(Sphere, SphereRadius);
	const FMask Acts = hn::Gt(LimitRadius, hn::Zero(D));
	const FMask Outer = hn::Gt(C.Load(Sphere, SphereOuter), hn::Zero(D));
	const FVec3 Centre = C.Load3(Sphere, SphereX);

	const FVec Trigger = hn::Add(LimitRadius, BoneRadius);
	const FVec3 Offset = Sub3(Location, Centre);
	const FVec DistanceSquared = hn::Add(hn::Add(hn::Mul(Offset.Y, Offset.Y), hn::Mul(Offset.X, Offset.X)), hn::Mul(Offset.Z, Offset.Z));
	const FVec TriggerSquared = hn::Mul(Trigger, Trigger);
	const FVec3 Normal = SafeNormal3(D, Offset);

	const FMask PushOut = hn::And(hn::And(Acts, Outer), hn::Not(hn::Gt(DistanceSquared, TriggerSquared)));
	const FVec3 Pushed = Add3(Location, Scale3(Normal, hn::Sub(Trigger, hn::Sqrt(DistanceSquared))));

	const FMask PullIn = hn::And(hn::And(Acts, hn::Not(Outer)), hn::Not(hn::Lt(DistanceSquared, TriggerSquared)));
	const FVec Inside = hn::IfThenElse(bInset, hn::Sub(LimitRadius, BoneRadius), LimitRadius);
	const FVec3 Pulled = Add3(Centre, Scale3(Normal, Inside));

	return Select3(PushOut, Pushed, Select3(PullIn, Pulled, Location));
}

// PushOutOfCapsule for one acting segment, FMath::ClosestPointOnSegment included.
HWY_INLINE FVec3 CollideCapsule(const FChunk& C, const float* Capsule, const FVec3& Location, FVec BoneRadius)
{
	using namespace BatchLayout;
	const FTag D = C.D;
	const FVec3 Top = C.Load3(Capsule, TopX);
	const FVec3 Bottom = C.Load3(Capsule, BottomX);
	const FVec Reach = hn::Add(BoneRadius, C.Load(Capsule, CapsuleRadius));

	const FVec3 Segment = Sub3(Bottom, Top);
	const FVec3 ToPoint = Sub3(Location, Top);
	const FVec Dot1 = Dot3(ToPoint, Segment);
	const FVec Dot2 = Dot3(Segment, Segment);
	const FVec3 Between = Add3(Top, Scale3(Segment, hn::Div(Dot1, Dot2)));
	const FVec3 Closest = Select3(hn::Le(Dot1, hn::Zero(D)), Top, Select3(hn::Le(Dot2, Dot1), Bottom, Between));

	const FVec3 Away = Sub3(Location, Closest);
	const FMask Acts = hn::Not(hn::Ge(Dot3(Away, Away), hn::Mul(Reach, Reach)));
	const FVec3 Pushed = Add3(Closest, Scale3(SafeNormal3(D, Away), Reach));
	return Select3(Acts, Pushed, Location);
}

// AdjustByPlanerCollision for one plane, FMath::SegmentPlaneIntersection from the location to the
// step's start included.
HWY_INLINE FVec3 CollidePlane(const FChunk& C, const float* Plane, const FVec3& Location, const FVec3& StepStart, FVec BoneRadius)
{
	using namespace BatchLayout;
	const FTag D = C.D;
	const FVec3 Normal = C.Load3(Plane, NormalX);
	const FVec W = C.Load(Plane, PlaneW);
	const FVec3 AxisZ = C.Load3(Plane, AxisZX);

	const FVec Distance = hn::Sub(Dot3(Location, Normal), W);
	const FVec3 ToPlane = Scale3(Normal, Distance);
	const FMask Near = hn::Lt(Dot3(ToPlane, ToPlane), hn::Mul(BoneRadius, BoneRadius));

	const FVec RayDot = Dot3(Sub3(StepStart, Location), Normal);
	const FVec T = hn::Div(hn::Sub(W, Dot3(Location, Normal)), RayDot);
	const FMask Crossed = hn::And(hn::Not(hn::Eq(RayDot, hn::Zero(D))), hn::And(hn::Ge(T, hn::Zero(D)), hn::Le(T, hn::Set(D, 1.0f))));

	const FVec3 Placed = Add3(Sub3(Location, ToPlane), Scale3(AxisZ, BoneRadius));
	return Select3(hn::Or(Near, Crossed), Placed, Location);
}

// TurnFourLanes (YurayuPhysicsWriteBack.h) on a chunk of lanes, operation for operation, for
// point Bone and its parent: A the pose vector (the point's PoseLocation - the parent's), B the
// simulated one (Location); Rotations, Turned and TurnedLanes as FBatchTurnData has them.
HWY_INLINE void TurnPoint(const FChunk& C, int32 Bone, int32 ParentIndex, const FVec3& A, const FVec3& B, const float* Rotations, float* Turned,
	uint8* TurnedLanes)
{
	using namespace BatchLayout;
	const FTag D = C.D;
	const FVec Small = hn::Set(D, SMALL_NUMBER);
	const FVec One = hn::Set(D, 1.0f);

	const FVec SquareA = Dot3(A, A);
	const FVec SquareB = Dot3(B, B);
	const FVec3 Cross = Cross3(A, B);
	const FVec CrossSquare = Dot3(Cross, Cross);
	const FVec SquareAB = hn::Mul(SquareA, SquareB);
	const FMask Surely = hn::And(hn::And(hn::Ge(SquareA, Small), hn::Ge(SquareB, Small)),
		hn::Gt(CrossSquare, hn::Mul(hn::Set(D, 1e-8f), SquareAB)));

	// FQuat::FindBetweenVectors: (A x B, |A||B| + A.B), normalised.
	const FVec NormAB = hn::Sqrt(SquareAB);
	const FVec W = hn::Add(NormAB, Dot3(A, B));
	const FMask NotOpposite = hn::Ge(W, hn::Mul(hn::Set(D, 1e-6f), NormAB));
	const FVec SquareSum = hn::Add(Dot3(Cross, Cross), hn::Mul(W, W));
	const FMask Normalisable = hn::Ge(SquareSum, Small);
	const FVec Scale = hn::Div(One, hn::Sqrt(SquareSum));
	const FVec NX = hn::Mul(Cross.X, Scale);
	const FVec NY = hn::Mul(Cross.Y, Scale);
	const FVec NZ = hn::Mul(Cross.Z, Scale);
	const FVec NW = hn::Mul(W, Scale);

	// The arc applied after the parent's animated rotation (FQuat's product, term by term).
	const float* Rotation = Rotations + static_cast<size_t>(ParentIndex) * RotationRows * Lanes;
	const FVec RX = C.Load(Rotation, RotX);
	const FVec RY = C.Load(Rotation, RotY);
	const FVec RZ = C.Load(Rotation, RotZ);
	const FVec RW = C.Load(Rotation, RotW);
	float* Out = Turned + static_cast<size_t>(Bone) * RotationRows * Lanes;
	C.Store(hn::Sub(hn::Add(hn::Add(hn::Mul(NW, RX), hn::Mul(NX, RW)), hn::Mul(NY, RZ)), hn::Mul(NZ, RY)), Out, RotX);
	C.Store(hn::Add(hn::Add(hn::Sub(hn::Mul(NW, RY), hn::Mul(NX, RZ)), hn::Mul(NY, RW)), hn::Mul(NZ, RX)), Out, RotY);
	C.Store(hn::Add(hn::Sub(hn::Add(hn::Mul(NW, RZ), hn::Mul(NX, RY)), hn::Mul(NY, RX)), hn::Mul(NZ, RW)), Out, RotZ);
	C.Store(hn::Sub(hn::Sub(hn::Sub(hn::Mul(NW, RW), hn::Mul(NX, RX)), hn::Mul(NY, RY)), hn::Mul(NZ, RZ)), Out, RotW);

	uint8_t Bits[8] = {};
	hn::StoreMaskBits(D, hn::And(Surely, hn::And(NotOpposite, Normalisable)), Bits);
	TurnedLanes[Bone] = static_cast<uint8>(TurnedLanes[Bone] | (Bits[0] << C.Offset));
}

void StepChunk(const FBatchStepData& Data, const FChunk& C)
{
	using namespace BatchLayout;
	const FTag D = C.D;
	const FVec One = hn::Set(D, 1.0f);
	const FVec Two = hn::Set(D, 2.0f);

	const FVec InvPrev = C.Load(Data.Step, InvPrevDeltaTime);
	const FVec FrameTime = C.Load(Data.Step, DeltaTime);
	const FVec3 Move = C.Load3(Data.Step, MoveX);
	const FVec3 TurnAxis = C.Load3(Data.Step, TurnX);
	const FVec TurnAngle = C.Load(Data.Step, TurnW);
	const FVec3 Gravity = C.Load3(Data.Step, GravityX);
	const FMask Inset = hn::Gt(C.Load(Data.Step, InsetByBoneRadius), hn::Zero(D));
	// The counted lanes of this chunk: each is one entry of the per-bone scopes.
	const uint32 ChunkMask = (1u << hn::Lanes(D)) - 1u;
	const uint32 Entries = static_cast<uint32>(__builtin_popcount((Data.CountedLanes >> C.Offset) & ChunkMask));

	FScopeCycleCounterChain BoneScopes(Data.BoneStat);
	for (int32 Bone = 0; Bone < Data.NumBones; ++Bone)
	{
		FChainedScopeCycleCounterShared BoneScope(BoneScopes, Entries);
		float* Rows = Data.Bones + static_cast<size_t>(Bone) * BoneRows * Lanes;
		FVec3 Location = C.Load3(Rows, LocX);
		const FVec3 Pose = C.Load3(Rows, PoseX);
		const int32 ParentIndex = Data.Parents[Bone];
		if (ParentIndex < 0)
		{
			// The root follows the animation exactly.
			C.Store3(Location, Rows, PrevX);
			C.Store3(Pose, Rows, LocX);
			continue;
		}
		const float* ParentRows = Data.Bones + static_cast<size_t>(ParentIndex) * BoneRows * Lanes;
		const FVec3 PoseOffset = Sub3(Pose, C.Load3(ParentRows, PoseX));
		const FVec BoneRadius = C.Load(Rows, Radius);

		// Velocity with damping, the integration, the component's move and turn, gravity.
		const FVec3 StepStart = Location;
		FVec3 Velocity = Scale3(Sub3(Location, C.Load3(Rows, PrevX)), InvPrev);
		C.Store3(StepStart, Rows, PrevX);
		Velocity = Scale3(Velocity, hn::Sub(One, C.Load(Rows, Damping)));
		// The wind's push, worked out per lane before the step (-0 where there is none: x + -0 is x).
		Velocity = Add3(Velocity, C.Load3(Rows, WindX));
		Location = Add3(Location, Scale3(Velocity, FrameTime));
		Location = Add3(Location, Scale3(Move, hn::Sub(One, C.Load(Rows, WorldDampingLocation))));
		const FVec3 Turned = Rotate3(TurnAxis, TurnAngle, StepStart, Two);
		Location = Add3(Location, Scale3(Sub3(Turned, StepStart), hn::Sub(One, C.Load(Rows, WorldDampingRotation))));
		Location = Add3(Location, Gravity);

		// The pull toward the animated offset from the parent's simulated position.
		const FVec3 ParentLocation = C.Load3(ParentRows, LocX);
		const FVec3 Target = Add3(ParentLocation, PoseOffset);
		Location = Add3(Location, Scale3(Sub3(Target, Location), C.Load(Rows, Pull)));

		{
			FScopeCycleCounterShared AdjustScope(Data.AdjustStat, Entries);
			for (int32 Sphere = 0; Sphere < Data.NumSpheres; ++Sphere)
			{
				Location = CollideSphere(C, Data.Spheres + static_cast<size_t>(Sphere) * SphereRows * Lanes, Location, BoneRadius, Inset);
			}
			for (int32 Capsule = 0; Capsule < Data.NumCapsules; ++Capsule)
			{
				Location = CollideCapsule(C, Data.Capsules + static_cast<size_t>(Capsule) * CapsuleRows * Lanes, Location, BoneRadius);
			}
			for (int32 Plane = 0; Plane < Data.NumPlanes; ++Plane)
			{
				Location = CollidePlane(C, Data.Planes + static_cast<size_t>(Plane) * PlaneRows * Lanes, Location, StepStart, BoneRadius);
			}

			if (Data.Constrained[Bone] != 0)
			{
				// Angle limits and planar constraints, lane by lane with the scalar functions (the angle
				// limit's trigonometry is not correctly rounded, so only the same function gives the same bits).
				C.Store3(Location, Rows, LocX);
				Data.Constrain(Data.Context, Bone, static_cast<int32>(C.Offset), static_cast<int32>(hn::Lanes(D)));
				Location = C.Load3(Rows, LocX);
			}
		}

		// The animated distance to the parent, restored.
		const FVec PoseLength = hn::Sqrt(Dot3(PoseOffset, PoseOffset));
		const FVec3 Direction = SafeNormal3(D, Sub3(Location, ParentLocation));
		const FVec3 Final = Add3(ParentLocation, Scale3(Direction, PoseLength));
		C.Store3(Final, Rows, LocX);
		if (Data.Turned != nullptr)
		{
			// The parent's location is final (a point comes after its parent, and nothing later
			// writes the parent's rows): the turn reads what TurnChunk would read after the step.
			TurnPoint(C, Bone, ParentIndex, PoseOffset, Sub3(Final, ParentLocation), Data.Rotations, Data.Turned, Data.TurnedLanes);
		}
	}
}

// TurnPoint for every point and its parent, from the rows after the step.
void TurnChunk(const FBatchTurnData& Data, const FChunk& C)
{
	using namespace BatchLayout;
	for (int32 Bone = 0; Bone < Data.NumBones; ++Bone)
	{
		const int32 ParentIndex = Data.Parents[Bone];
		if (ParentIndex < 0)
		{
			continue;
		}
		const float* Rows = Data.Bones + static_cast<size_t>(Bone) * BoneRows * Lanes;
		const float* ParentRows = Data.Bones + static_cast<size_t>(ParentIndex) * BoneRows * Lanes;
		// The pose vector (child's PoseLocation - bone's) and the simulated one (Location).
		const FVec3 A = Sub3(C.Load3(Rows, PoseX), C.Load3(ParentRows, PoseX));
		const FVec3 B = Sub3(C.Load3(Rows, LocX), C.Load3(ParentRows, LocX));
		TurnPoint(C, Bone, ParentIndex, A, B, Data.Rotations, Data.Turned, Data.TurnedLanes);
	}
}

void TurnLanesHere(const FBatchTurnData& Data)
{
	const FTag D;
	const size_t Width = hn::Lanes(D);
	for (int32 Bone = 0; Bone < Data.NumBones; ++Bone)
	{
		Data.TurnedLanes[Bone] = 0;
	}
	for (size_t Offset = 0; Offset < static_cast<size_t>(BatchLayout::Lanes); Offset += Width)
	{
		TurnChunk(Data, FChunk(D, Offset));
	}
}

void StepLanesHere(const FBatchStepData& Data)
{
	const FTag D;
	const size_t Width = hn::Lanes(D);
	if (Data.TurnedLanes != nullptr)
	{
		for (int32 Bone = 0; Bone < Data.NumBones; ++Bone)
		{
			Data.TurnedLanes[Bone] = 0;
		}
	}
	for (size_t Offset = 0; Offset < static_cast<size_t>(BatchLayout::Lanes); Offset += Width)
	{
		StepChunk(Data, FChunk(D, Offset));
	}
}

const char* InstructionSetHere()
{
	return hwy::TargetName(HWY_TARGET);
}
} // namespace HWY_NAMESPACE
} // namespace YurayuPhysics
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace YurayuPhysics
{
HWY_EXPORT(StepLanesHere);
HWY_EXPORT(InstructionSetHere);
HWY_EXPORT(TurnLanesHere);

void TurnLanes(const FBatchTurnData& Data)
{
	HWY_DYNAMIC_DISPATCH(TurnLanesHere)(Data);
}

void StepLanes(const FBatchStepData& Data)
{
	HWY_DYNAMIC_DISPATCH(StepLanesHere)(Data);
}

const char* GetStepInstructionSetName()
{
	return HWY_DYNAMIC_DISPATCH(InstructionSetHere)();
}
} // namespace YurayuPhysics
#endif
