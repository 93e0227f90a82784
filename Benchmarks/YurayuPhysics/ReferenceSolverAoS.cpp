// The array-of-structs reference: one record per point, chain after chain, plain scalar code.
#include "ReferenceSolvers.h"

#include <cmath>

namespace YurayuBench
{
	// Everything a solver needs is flattened to plain floats here, once, so that stepping touches
	// no node types. Only the first sphere and the first capsule are read, so AddStandardLimits
	// must supply at least one of each, and a limit added there later would be missing from the
	// references.
	FReferenceScene MakeStandardReferenceScene(const FChainGrid& Grid)
	{
		FReferenceScene Scene;
		Scene.ChainCount = Grid.ChainCount;
		Scene.BonesPerChain = Grid.BonesPerChain;
		for (const FVector& Rest : Grid.AnchorRestLocations)
		{
			Scene.AnchorX.push_back(Rest.X);
			Scene.AnchorY.push_back(Rest.Y);
			Scene.AnchorZ.push_back(Rest.Z);
		}
		Scene.BoneSpacing = BoneSpacing;
		Scene.DeltaTime = StepSeconds;

		// The node's defaults and the standard workload's gravity.
		const FYurayuPhysicsSettings Defaults;
		Scene.Damping = Defaults.Damping;
		// The pull is scaled from 60 steps per second to the step in use. With a step of 1/60 s
		// the exponent is 1 and the pull equals Stiffness; at 1/30 s a stiffness of 0.05 would
		// give 1 - 0.95^2 = 0.0975.
		Scene.StiffnessPull = 1.0f - powf(1.0f - Defaults.Stiffness, 60.0f * StepSeconds);
		Scene.BoneRadius = Defaults.Radius;
		// A displacement per step, not a velocity: at 1/60 s it is -490 / 3600, about -0.136 cm.
		Scene.GravityOffsetZ = -980.0f * 0.5f * StepSeconds * StepSeconds;

		// The limits as AddStandardLimits sets them, on the root bone at the origin.
		TArray<FSphericalLimit> Spheres;
		TArray<FCapsuleLimit> Capsules;
		AddStandardLimits(Spheres, Capsules);
		Scene.SphereCenter[0] = Spheres[0].OffsetLocation.X;
		Scene.SphereCenter[1] = Spheres[0].OffsetLocation.Y;
		Scene.SphereCenter[2] = Spheres[0].OffsetLocation.Z;
		Scene.SphereRadius = Spheres[0].Radius;
		// The capsule's axis is its local Z. Length spans the axis segment alone, half to each
		// side of the offset, and the radius comes on top of it.
		const FVector HalfAxis = Capsules[0].OffsetRotation.Quaternion().RotateVector(FVector(0.0f, 0.0f, 1.0f)) * (Capsules[0].Length * 0.5f);
		const FVector Top = Capsules[0].OffsetLocation + HalfAxis;
		const FVector Bottom = Capsules[0].OffsetLocation - HalfAxis;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			Scene.CapsuleTop[Axis] = Top[Axis];
			Scene.CapsuleBottom[Axis] = Bottom[Axis];
		}
		Scene.CapsuleRadius = Capsules[0].Radius;
		return Scene;
	}

	FAoSReferenceSolver::FAoSReferenceSolver(const FReferenceScene& InScene) : Scene(InScene)
	{
		const int32 PerChain = Scene.BonesPerChain + 1;
		Points.resize(static_cast<size_t>(Scene.ChainCount) * PerChain);
		for (int32 Chain = 0; Chain < Scene.ChainCount; ++Chain)
		{
			for (int32 Bone = 0; Bone < PerChain; ++Bone)
			{
				FPoint& P = Points[static_cast<size_t>(Chain) * PerChain + Bone];
				// Equal current and previous positions mean the chains start at rest, hanging
				// straight below their anchors.
				P.X = P.PrevX = Scene.AnchorX[Chain];
				P.Y = P.PrevY = Scene.AnchorY[Chain];
				P.Z = P.PrevZ = Scene.AnchorZ[Chain] - Scene.BoneSpacing * Bone;
			}
		}
	}

	// Points are updated in place from the anchor down, so a bone sees its parent's position of
	// this step and the sway reaches the tip at once. StepRows mirrors the arithmetic; the two
	// results are compared for exact equality, so a change of operation or order here must be made
	// there too.
	void FAoSReferenceSolver::Step(float SwayOffset)
	{
		const FReferenceScene& S = Scene;
		const float InvDt = 1.0f / S.DeltaTime;
		const float Keep = 1.0f - S.Damping;
		const float SphereReach = S.SphereRadius + S.BoneRadius;
		const float CapsuleReach = S.CapsuleRadius + S.BoneRadius;
		const float SegX = S.CapsuleBottom[0] - S.CapsuleTop[0];
		const float SegY = S.CapsuleBottom[1] - S.CapsuleTop[1];
		const float SegZ = S.CapsuleBottom[2] - S.CapsuleTop[2];
		// Needs a capsule whose two axis ends differ, since this divides by the squared length.
		const float InvSegLengthSquared = 1.0f / (SegX * SegX + SegY * SegY + SegZ * SegZ);
		const int32 PerChain = S.BonesPerChain + 1;

		for (int32 Chain = 0; Chain < S.ChainCount; ++Chain)
		{
			FPoint* Chain0 = &Points[static_cast<size_t>(Chain) * PerChain];
			FPoint& Anchor = Chain0[0];
			Anchor.PrevX = Anchor.X;
			Anchor.PrevY = Anchor.Y;
			Anchor.PrevZ = Anchor.Z;
			Anchor.X = S.AnchorX[Chain];
			// The offset is applied to the rest position, not to the last one, so the sway does
			// not accumulate.
			Anchor.Y = S.AnchorY[Chain] + SwayOffset;
			Anchor.Z = S.AnchorZ[Chain];

			for (int32 Bone = 1; Bone < PerChain; ++Bone)
			{
				const FPoint& Parent = Chain0[Bone - 1];
				FPoint& P = Chain0[Bone];
				float X = P.X, Y = P.Y, Z = P.Z;
				const float VX = (X - P.PrevX) * InvDt * Keep;
				const float VY = (Y - P.PrevY) * InvDt * Keep;
				const float VZ = (Z - P.PrevZ) * InvDt * Keep;
				// Saved before the move but after the velocity was taken. The corrections of the
				// last step are part of this position and so feed the next velocity.
				P.PrevX = X;
				P.PrevY = Y;
				P.PrevZ = Z;
				X += VX * S.DeltaTime;
				Y += VY * S.DeltaTime;
				Z += VZ * S.DeltaTime + S.GravityOffsetZ;

				// Pull toward the animated offset from the parent: straight down, BoneSpacing long.
				X += (Parent.X - X) * S.StiffnessPull;
				Y += (Parent.Y - Y) * S.StiffnessPull;
				Z += (Parent.Z - S.BoneSpacing - Z) * S.StiffnessPull;

				// Sphere: push the ball out onto the sphere of the summed radii.
				{
					const float DX = X - S.SphereCenter[0], DY = Y - S.SphereCenter[1], DZ = Z - S.SphereCenter[2];
					const float DistSquared = DX * DX + DY * DY + DZ * DZ;
					// The lower bound, a distance of 1e-4, keeps the division below away from
					// zero; a point at the very centre has no direction to be pushed in and stays.
					if (DistSquared <= SphereReach * SphereReach && DistSquared >= 1e-8f)
					{
						const float Dist = std::sqrt(DistSquared);
						// With a reach of 10 and a distance of 8 the scale is 0.25, which moves
						// the point out by 2 to exactly 10.
						const float Scale = (SphereReach - Dist) / Dist;
						X += DX * Scale;
						Y += DY * Scale;
						Z += DZ * Scale;
					}
				}
				// Capsule: push the ball out from the nearest point of the axis segment.
				{
					const float RX = X - S.CapsuleTop[0], RY = Y - S.CapsuleTop[1], RZ = Z - S.CapsuleTop[2];
					float T = (RX * SegX + RY * SegY + RZ * SegZ) * InvSegLengthSquared;
					// T runs from 0 at the top to 1 at the bottom; clamping it makes the ends of
					// the capsule round.
					T = T < 0.0f ? 0.0f : (T > 1.0f ? 1.0f : T);
					const float QX = S.CapsuleTop[0] + SegX * T, QY = S.CapsuleTop[1] + SegY * T, QZ = S.CapsuleTop[2] + SegZ * T;
					const float DX = X - QX, DY = Y - QY, DZ = Z - QZ;
					const float DistSquared = DX * DX + DY * DY + DZ * DZ;
					if (DistSquared < CapsuleReach * CapsuleReach && DistSquared >= 1e-8f)
					{
						const float Scale = CapsuleReach / std::sqrt(DistSquared);
						X = QX + DX * Scale;
						Y = QY + DY * Scale;
						Z = QZ + DZ * Scale;
					}
				}
				// Back to the animated distance from the parent.
				{
					const float DX = X - Parent.X, DY = Y - Parent.Y, DZ = Z - Parent.Z;
					const float DistSquared = DX * DX + DY * DY + DZ * DZ;
					// Done last, so the spacing wins over the sphere and the capsule. At 12 cm
					// from the parent with a spacing of 10 the scale is 10/12; a point that
					// coincides with its parent gets 0 and stays on it.
					const float Scale = DistSquared >= 1e-8f ? S.BoneSpacing / std::sqrt(DistSquared) : 0.0f;
					P.X = Parent.X + DX * Scale;
					P.Y = Parent.Y + DY * Scale;
					P.Z = Parent.Z + DZ * Scale;
				}
			}
		}
	}

	FVector FAoSReferenceSolver::GetPosition(int32 Chain, int32 Bone) const
	{
		const FPoint& P = Points[static_cast<size_t>(Chain) * (Scene.BonesPerChain + 1) + Bone];
		return FVector(P.X, P.Y, P.Z);
	}
}
