// The host's scene: the wind a host sets, in place of the wind sources of an engine world.
#pragma once

#include "CoreMinimal.h"
#include "SceneInterface.h"

#include <atomic>
#include <memory>
#include <vector>

/**
 * A wind field: a direction with a speed, optionally in gusts. A gust is a sine of the speed
 * that travels along the wind direction, so the field can vary in time, in space, or both:
 *
 *   Speed(P, t) = Speed * max(0, 1 + GustAmplitude * sin(2 pi (t / GustPeriod - (P . D) / GustWavelength)))
 *
 * where a zero period drops the time term and a zero wavelength drops the space term. With
 * both non-zero the gust fronts move downwind at GustWavelength / GustPeriod.
 */
struct HOSTRUNTIME_API FSceneWindSource
{
	/** Direction the wind blows toward, in world space; normalized when evaluated. Zero means no wind. */
	FVector Direction = FVector(1.0f, 0.0f, 0.0f);
	/** Base speed; the nodes that feel the wind scale direction times speed into a velocity. */
	float Speed = 0.0f;
	/** Gust amounts reported with the wind, unchanged (the engine's wind query returns them). */
	float MinGustAmt = 0.0f;
	float MaxGustAmt = 0.0f;
	/** Relative speed variation of a gust: 0.5 lets the speed swing between half and one and a half times Speed. */
	float GustAmplitude = 0.0f;
	/** Seconds per gust at a fixed point; 0 keeps the field steady in time. */
	float GustPeriod = 0.0f;
	/** Distance between gust fronts along the wind, in cm; 0 makes the field uniform in space. */
	float GustWavelength = 0.0f;

	/** The wind at a world position and time. With no direction: +X at speed 0, as a windless scene answers. */
	void Evaluate(const FVector& Position, double TimeSeconds, FVector& OutDirection, float& OutSpeed,
		float& OutMinGustAmt, float& OutMaxGustAmt) const;
};

/**
 * A scene whose wind comes from the source a host sets (none by default: zero wind) at the
 * scene's clock. The wind queries may run on any number of threads at once while one thread
 * (the game thread) sets the source or the clock: they take no lock and allocate nothing. A
 * source, once set, stays allocated until the scene is destroyed, so a query never reads freed
 * memory; sources are meant to be set now and then, not every frame.
 */
class HOSTRUNTIME_API FHostScene : public FSceneInterface
{
public:
	FHostScene();
	virtual ~FHostScene() override;

	virtual void GetWindParameters(const FVector& Position, FVector& OutDirection, float& OutSpeed,
		float& OutMinGustAmt, float& OutMaxGustAmt) const override;
	virtual void GetWindParameters_GameThread(const FVector& Position, FVector& OutDirection, float& OutSpeed,
		float& OutMinGustAmt, float& OutMaxGustAmt) const override;

	/** Replaces the wind; game thread only. */
	void SetWindSource(const FSceneWindSource& Source);
	/** Back to no wind; game thread only. */
	void ClearWindSource();
	bool HasWindSource() const { return CurrentWindSource.load(std::memory_order_acquire) != nullptr; }
	/** A copy of the current source; a default (windless) source when none is set. */
	FSceneWindSource GetWindSource() const;

	/** The clock that drives gusts, in seconds; game thread sets it once per frame. */
	void SetTimeSeconds(double InTimeSeconds) { TimeSeconds.store(InTimeSeconds, std::memory_order_relaxed); }
	double GetTimeSeconds() const { return TimeSeconds.load(std::memory_order_relaxed); }

private:
	std::atomic<const FSceneWindSource*> CurrentWindSource{nullptr};
	std::atomic<double> TimeSeconds{0.0};
	/** Every source ever set, so that a query that loaded an old pointer still reads live memory. */
	std::vector<std::unique_ptr<FSceneWindSource>> WindSources;
};
