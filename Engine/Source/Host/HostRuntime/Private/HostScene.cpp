/*
 * Answers wind queries at a point: a wind source computes direction, speed and gust limits, and
 * the scene forwards queries to the source it currently publishes, or to its base class when there
 * is none. Setting a source stores a copy in a list the scene owns, then publishes its address
 * through an atomic pointer. Release stores pair with acquire loads, so a reader that sees the
 * pointer also sees a finished copy. Replacing or clearing leaves earlier copies in the list, so a
 * reader still using one is not cut off.
 */
#include "HostScene.h"

#include <cmath>

void FSceneWindSource::Evaluate(const FVector& Position, double InTimeSeconds, FVector& OutDirection, float& OutSpeed,
	float& OutMinGustAmt, float& OutMaxGustAmt) const
{
	const FVector UnitDirection = Direction.GetSafeNormal();
	OutMinGustAmt = MinGustAmt;
	OutMaxGustAmt = MaxGustAmt;
	if (UnitDirection.IsZero())
	{
		OutDirection = FVector(1.0f, 0.0f, 0.0f);
		OutSpeed = 0.0f;
		return;
	}
	OutDirection = UnitDirection;

	// Cycles of the gust sine, in double precision so that long-running clocks keep their phase.
	double Cycles = 0.0;
	if (GustPeriod != 0.0f)
	{
		Cycles += InTimeSeconds / GustPeriod;
	}
	if (GustWavelength != 0.0f)
	{
		// Points downwind lag behind: with a wavelength of 100, a point 50 units along the wind is
		// half a cycle late.
		Cycles -= static_cast<double>(FVector::DotProduct(Position, UnitDirection)) / GustWavelength;
	}
	const double Gust = 1.0 + GustAmplitude * std::sin(2.0 * 3.14159265358979323846 * Cycles);
	// A gust may calm the wind to nothing but never turns it around.
	OutSpeed = static_cast<float>(Speed * (Gust > 0.0 ? Gust : 0.0));
}

FHostScene::FHostScene() = default;

FHostScene::~FHostScene() = default;

void FHostScene::GetWindParameters(const FVector& Position, FVector& OutDirection, float& OutSpeed,
	float& OutMinGustAmt, float& OutMaxGustAmt) const
{
	const FSceneWindSource* Source = CurrentWindSource.load(std::memory_order_acquire);
	if (Source == nullptr)
	{
		FSceneInterface::GetWindParameters(Position, OutDirection, OutSpeed, OutMinGustAmt, OutMaxGustAmt);
		return;
	}
	Source->Evaluate(Position, GetTimeSeconds(), OutDirection, OutSpeed, OutMinGustAmt, OutMaxGustAmt);
}

void FHostScene::GetWindParameters_GameThread(const FVector& Position, FVector& OutDirection, float& OutSpeed,
	float& OutMinGustAmt, float& OutMaxGustAmt) const
{
	GetWindParameters(Position, OutDirection, OutSpeed, OutMinGustAmt, OutMaxGustAmt);
}

void FHostScene::SetWindSource(const FSceneWindSource& Source)
{
	// Held by pointer, so growth of the list does not move a published source.
	WindSources.push_back(std::make_unique<FSceneWindSource>(Source));
	CurrentWindSource.store(WindSources.back().get(), std::memory_order_release);
}

void FHostScene::ClearWindSource()
{
	CurrentWindSource.store(nullptr, std::memory_order_release);
}

FSceneWindSource FHostScene::GetWindSource() const
{
	const FSceneWindSource* Source = CurrentWindSource.load(std::memory_order_acquire);
	return Source != nullptr ? *Source : FSceneWindSource();
}
