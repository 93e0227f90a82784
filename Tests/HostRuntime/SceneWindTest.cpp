// The scene's wind query: no wind by default (engine and host scenes), a host-set source steady or in gusts that vary in
// time and along the wind, and consistent answers while another thread replaces the source.
#include "EngineTestHelpers.h"

#include "HostScene.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	struct FWind
	{
		FVector Direction;
		float Speed = -1.f;
		float MinGust = -1.f;
		float MaxGust = -1.f;
	};

	FWind Query(const FSceneInterface& Scene, const FVector& Position)
	{
		FWind Wind;
		Scene.GetWindParameters_GameThread(Position, Wind.Direction, Wind.Speed, Wind.MinGust, Wind.MaxGust);
		return Wind;
	}

	FSceneWindSource Gusty(float Amplitude, float Period, float Wavelength)
	{
		FSceneWindSource Source;
		Source.Direction = FVector(2.f, 0.f, 0.f);
		Source.Speed = 10.f;
		Source.GustAmplitude = Amplitude;
		Source.GustPeriod = Period;
		Source.GustWavelength = Wavelength;
		return Source;
	}
}

TEST(SceneWindTest, ASceneWithoutSourceIsCalm)
{
	// The engine's scene has no wind sources here; the host's scene answers alike until one is set.
	const FSceneInterface EngineScene;
	FHostScene HostScene;
	EXPECT_FALSE(HostScene.HasWindSource());
	for (const FSceneInterface* Scene : {&EngineScene, static_cast<const FSceneInterface*>(&HostScene)})
	{
		for (const FVector& Position : {FVector::ZeroVector, FVector(1.e4f, -3.f, 50.f)})
		{
			const FWind Wind = Query(*Scene, Position);
			EXPECT_EQ(Wind.Direction, FVector(1.f, 0.f, 0.f));
			EXPECT_EQ(Wind.Speed, 0.f);
			EXPECT_EQ(Wind.MinGust, 0.f);
			EXPECT_EQ(Wind.MaxGust, 0.f);
		}
	}
}

TEST(SceneWindTest, SteadySourceBlowsTheSameEverywhereAndAlways)
{
	FHostScene Scene;
	FSceneWindSource Source;
	Source.Direction = FVector(0.f, 3.f, 4.f);
	Source.Speed = 5.f;
	Source.MinGustAmt = 0.1f;
	Source.MaxGustAmt = 0.4f;
	Scene.SetWindSource(Source);
	ASSERT_TRUE(Scene.HasWindSource());
	for (const double Time : {0.0, 2.5, 1.e5})
	{
		Scene.SetTimeSeconds(Time);
		for (const FVector& Position : {FVector::ZeroVector, FVector(-300.f, 20.f, 7.f)})
		{
			const FWind Wind = Query(Scene, Position);
			EXPECT_TRUE(YurayuTest::Near(Wind.Direction, FVector(0.f, 0.6f, 0.8f), YurayuTest::Plain{1.e-5f}));
			EXPECT_FLOAT_EQ(Wind.Speed, 5.f);
			EXPECT_FLOAT_EQ(Wind.MinGust, 0.1f);
			EXPECT_FLOAT_EQ(Wind.MaxGust, 0.4f);
		}
	}

	Scene.ClearWindSource();
	EXPECT_FALSE(Scene.HasWindSource());
	EXPECT_EQ(Query(Scene, FVector::ZeroVector).Speed, 0.f);
}

TEST(SceneWindTest, GustsVaryInTimeAlongTheWindAndTravelDownwind)
{
	const struct
	{
		const char* Label;
		FSceneWindSource Source;
		double Time;
		FVector Position;
		float ExpectedSpeed;
	} Cases[] = {
		// Period 4 s: crest a quarter period in, trough at three quarters.
		{"time crest", Gusty(0.5f, 4.f, 0.f), 1.0, FVector::ZeroVector, 15.f},
		{"time node", Gusty(0.5f, 4.f, 0.f), 2.0, FVector(500.f, 0.f, 0.f), 10.f},
		{"time trough", Gusty(0.5f, 4.f, 0.f), 3.0, FVector::ZeroVector, 5.f},
		// Wavelength 100 cm along +X: the phase falls downwind.
		{"space crest", Gusty(0.5f, 0.f, 100.f), 7.0, FVector(-25.f, 0.f, 0.f), 15.f},
		{"space trough", Gusty(0.5f, 0.f, 100.f), 7.0, FVector(25.f, 0.f, 0.f), 5.f},
		{"across the wind", Gusty(0.5f, 0.f, 100.f), 7.0, FVector(25.f, 80.f, -40.f), 5.f},
		// Both: the crest at x = 0, t = 1 s reaches x = 25 cm at t = 2 s (25 cm/s downwind).
		{"travelling crest, start", Gusty(0.5f, 4.f, 100.f), 1.0, FVector::ZeroVector, 15.f},
		{"travelling crest, later", Gusty(0.5f, 4.f, 100.f), 2.0, FVector(25.f, 0.f, 0.f), 15.f},
		// A gust deeper than the wind calms it but never reverses it.
		{"calmed, not reversed", Gusty(2.f, 4.f, 0.f), 3.0, FVector::ZeroVector, 0.f},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FHostScene Scene;
		Scene.SetWindSource(Case.Source);
		Scene.SetTimeSeconds(Case.Time);
		const FWind Wind = Query(Scene, Case.Position);
		EXPECT_NEAR(Wind.Speed, Case.ExpectedSpeed, 1.e-3f);
		EXPECT_TRUE(YurayuTest::Near(Wind.Direction, FVector(1.f, 0.f, 0.f), YurayuTest::Plain{1.e-5f}));
	}
}

TEST(SceneWindTest, ASourceWithoutDirectionIsCalm)
{
	FSceneWindSource Source;
	Source.Direction = FVector::ZeroVector;
	Source.Speed = 8.f;
	FVector Direction;
	float Speed = -1.f;
	float MinGust = -1.f;
	float MaxGust = -1.f;
	Source.Evaluate(FVector(1.f, 2.f, 3.f), 0.0, Direction, Speed, MinGust, MaxGust);
	EXPECT_EQ(Direction, FVector(1.f, 0.f, 0.f));
	EXPECT_EQ(Speed, 0.f);
}

TEST(SceneWindTest, QueriesStayConsistentWhileTheSourceIsReplaced)
{
	// Readers must always see one whole source: direction and speed from the same one.
	FHostScene Scene;
	FSceneWindSource Along;
	Along.Direction = FVector(1.f, 0.f, 0.f);
	Along.Speed = 1.f;
	FSceneWindSource Across;
	Across.Direction = FVector(0.f, 1.f, 0.f);
	Across.Speed = 2.f;
	Scene.SetWindSource(Along);

	std::atomic<bool> bStop{false};
	std::atomic<int32> Inconsistent{0};
	std::vector<std::thread> Readers;
	for (int32 Reader = 0; Reader < 3; ++Reader)
	{
		Readers.emplace_back([&]() {
			while (!bStop.load(std::memory_order_relaxed))
			{
				const FWind Wind = Query(Scene, FVector::ZeroVector);
				const bool bAlong = Wind.Direction == Along.Direction && Wind.Speed == Along.Speed;
				const bool bAcross = Wind.Direction == Across.Direction && Wind.Speed == Across.Speed;
				if (!bAlong && !bAcross)
				{
					Inconsistent.fetch_add(1, std::memory_order_relaxed);
				}
			}
		});
	}
	for (int32 Change = 0; Change < 2000; ++Change)
	{
		Scene.SetWindSource(Change % 2 == 0 ? Across : Along);
		Scene.SetTimeSeconds(Change * 0.01);
	}
	bStop.store(true);
	for (std::thread& Reader : Readers)
	{
		Reader.join();
	}
	EXPECT_EQ(Inconsistent.load(), 0);
}
