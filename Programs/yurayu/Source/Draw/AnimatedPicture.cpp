/*
 * Draws a run of frame snapshots into one looping picture, WebP or GIF by the extension of the
 * path. DrawAnimatedPicture puts each frame on a fresh page, reads the pixels back and passes them
 * to one of two writers. The WebP writer takes the time at which a frame starts, the GIF writer
 * how long it shows. Both keep the encoded picture in memory and write the file in Finish, so
 * frames must be added in order and Finish called once, at the end.
 */
#include "Draw/AnimatedPicture.h"

#include "Draw/ContactSheet.h"
#include "Draw/SceneDrawing.h"
#include "Scene/JsonDocument.h"
#include "Util/OutputFile.h"
#include "Util/PathText.h"
#include "Util/Progress.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace Yurayu
{
namespace
{
// One drawn frame as 8-bit RGB, top row first.
struct FRgbImage
{
	int32 Width = 0;
	int32 Height = 0;
	// Separate planes, because the GIF colour reduction takes them that way; the WebP writer
	// weaves them together again.
	std::vector<uint8> R, G, B;
};

FRgbImage ReadPixels(cairo_surface_t* Surface)
{
	// Cairo may still hold pending drawing, so the surface must be flushed before its memory is
	// read directly.
	cairo_surface_flush(Surface);
	FRgbImage Image;
	Image.Width = cairo_image_surface_get_width(Surface);
	Image.Height = cairo_image_surface_get_height(Surface);
	// Bytes from one row to the next, which can be more than Width * 4, so rows are addressed by
	// it.
	const int Stride = cairo_image_surface_get_stride(Surface);
	const unsigned char* Data = cairo_image_surface_get_data(Surface);
	const size_t Count = size_t(Image.Width) * size_t(Image.Height);
	Image.R.resize(Count);
	Image.G.resize(Count);
	Image.B.resize(Count);
	for (int32 Y = 0; Y < Image.Height; ++Y)
	{
		for (int32 X = 0; X < Image.Width; ++X)
		{
			// ARGB32 is one native 32-bit word per pixel; the page is opaque, so no alpha to undo.
			uint32 Pixel;
			std::memcpy(&Pixel, Data + size_t(Y) * size_t(Stride) + size_t(X) * 4, 4);
			const size_t At = size_t(Y) * size_t(Image.Width) + size_t(X);
			// A pixel of 0xFF336699 gives R 0x33, G 0x66 and B 0x99; the casts drop the higher
			// bits.
			Image.R[At] = uint8(Pixel >> 16);
			Image.G[At] = uint8(Pixel >> 8);
			Image.B[At] = uint8(Pixel);
		}
	}
	return Image;
}

class FWebPWriter
{
public:
	FWebPWriter(int32 Width, int32 Height, const std::string& InPath) : Path(InPath)
	{
		WebPAnimEncoderOptions Options;
		WebPAnimEncoderOptionsInit(&Options);
		Options.anim_params.loop_count = 0; // loop for ever
		// Each frame lossy or lossless, whichever is smaller: lossless suits the flat page and the
		// thin lines, lossy the translucent solids.
		Options.allow_mixed = 1;
		Encoder = WebPAnimEncoderNew(Width, Height, &Options);
		WebPConfigInit(&Config);
		// The quality applies to the frames stored lossy; method 2 is on the faster side of
		// libwebp's 0 to 6, at the price of a somewhat larger file.
		Config.quality = 85.0f;
		Config.method = 2;
		if (Encoder == nullptr)
		{
			throw FInputError(Path, "", 0, "cannot make an animated WebP of " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
		}
	}
	~FWebPWriter() { WebPAnimEncoderDelete(Encoder); }
	// The writer owns a raw encoder pointer, and a copy would delete it a second time.
	FWebPWriter(const FWebPWriter&) = delete;
	FWebPWriter& operator=(const FWebPWriter&) = delete;

	// TimestampMs is when the frame appears, counted from the start, and must not go backwards
	// between calls.
	void Add(const FRgbImage& Image, int32 TimestampMs)
	{
		std::vector<uint8> Rgb(Image.R.size() * 3);
		for (size_t At = 0; At < Image.R.size(); ++At)
		{
			Rgb[At * 3] = Image.R[At];
			Rgb[At * 3 + 1] = Image.G[At];
			Rgb[At * 3 + 2] = Image.B[At];
		}
		WebPPicture Picture;
		WebPPictureInit(&Picture);
		// Has to be set before the import, so that the pixels stay RGB and are not converted to
		// YUV, which would spoil the lossless frames.
		Picture.use_argb = 1;
		Picture.width = Image.Width;
		Picture.height = Image.Height;
		const bool bImported = WebPPictureImportRGB(&Picture, Rgb.data(), Image.Width * 3) != 0;
		const bool bAdded = bImported && WebPAnimEncoderAdd(Encoder, &Picture, TimestampMs, &Config) != 0;
		// Freed before the result is looked at, so a failed frame does not leak the picture.
		WebPPictureFree(&Picture);
		if (!bAdded)
		{
			throw FInputError(Path, "", 0, std::string("cannot encode the animated WebP: ") + WebPAnimEncoderGetError(Encoder));
		}
	}

	void Finish(int32 EndMs)
	{
		WebPData Data;
		WebPDataInit(&Data);
		// The empty frame marks where the last real one ends; without it the encoder would have to
		// make up that duration.
		if (WebPAnimEncoderAdd(Encoder, nullptr, EndMs, nullptr) == 0 || WebPAnimEncoderAssemble(Encoder, &Data) == 0)
		{
			throw FInputError(Path, "", 0, std::string("cannot encode the animated WebP: ") + WebPAnimEncoderGetError(Encoder));
		}
		const std::string_view Bytes(reinterpret_cast<const char*>(Data.bytes), Data.size);
		// Data is a plain C buffer with no destructor, so it is cleared by hand on both ways out;
		// Bytes merely points into it.
		try
		{
			WriteFileAtomically(Path, Bytes);
		}
		catch (...)
		{
			WebPDataClear(&Data);
			throw;
		}
		WebPDataClear(&Data);
	}

private:
	std::string Path;
	WebPAnimEncoder* Encoder = nullptr;
	WebPConfig Config;
};

// The library's output hook: it appends to the string given as user data and reports the full
// count, as a smaller one would mean a failed write.
int WriteToString(GifFileType* Gif, const GifByteType* Bytes, int Count)
{
	static_cast<std::string*>(Gif->UserData)->append(reinterpret_cast<const char*>(Bytes), size_t(Count));
	return Count;
}

class FGifWriter
{
public:
	FGifWriter(int32 Width, int32 Height, const std::string& InPath) : Path(InPath)
	{
		int Error = 0;
		// The library keeps the address of Bytes, so the writer must not move in memory; the
		// deleted copy operations rule out moves as well.
		Gif = EGifOpen(&Bytes, &WriteToString, &Error);
		if (Gif == nullptr)
		{
			Fail(Error);
		}
		// Loop and delay extensions belong to the 89a version of the format, which must be chosen
		// before the screen description writes the header.
		EGifSetGifVersion(Gif, true);
		if (EGifPutScreenDesc(Gif, Width, Height, 8, 0, nullptr) == GIF_ERROR)
		{
			Fail(Gif->Error);
		}
		// The application extension that makes viewers loop the animation for ever.
		const GifByteType Loop[] = {1, 0, 0};
		if (EGifPutExtensionLeader(Gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
		    EGifPutExtensionBlock(Gif, 11, "NETSCAPE2.0") == GIF_ERROR || EGifPutExtensionBlock(Gif, 3, Loop) == GIF_ERROR ||
		    EGifPutExtensionTrailer(Gif) == GIF_ERROR)
		{
			Fail(Gif->Error);
		}
	}
	~FGifWriter()
	{
		// Still open here means that Finish was not reached. Closing may append to Bytes, which is
		// alive until this body ends, and the text is then dropped with it.
		if (Gif != nullptr)
		{
			int Error = 0;
			EGifCloseFile(Gif, &Error);
		}
	}
	FGifWriter(const FGifWriter&) = delete;
	FGifWriter& operator=(const FGifWriter&) = delete;

	void Add(const FRgbImage& Image, int32 DelayCentiseconds)
	{
		// Each frame gets its own palette of 256 colours (median cut); the drawings have few colours
		// besides the shades of their antialiased edges.
		int ColorCount = 256;
		// The deleter frees the palette when a call below throws, too.
		std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> Map(GifMakeMapObject(256, nullptr), &GifFreeMapObject);
		std::vector<GifByteType> Indices(Image.R.size());
		std::vector<GifByteType> R(Image.R), G(Image.G), B(Image.B);
		if (Map == nullptr || GifQuantizeBuffer(unsigned(Image.Width), unsigned(Image.Height), &ColorCount, R.data(), G.data(),
		                                        B.data(), Indices.data(), Map->Colors) == GIF_ERROR)
		{
			throw FInputError(Path, "", 0, "cannot reduce a frame to the 256 colours of a GIF");
		}
		GraphicsControlBlock Control;
		// Each frame covers the whole picture, so the one before can stay until it is painted
		// over.
		Control.DisposalMode = DISPOSE_DO_NOT;
		Control.UserInputFlag = false;
		Control.DelayTime = DelayCentiseconds;
		Control.TransparentColor = NO_TRANSPARENT_COLOR;
		GifByteType Extension[4];
		const size_t ExtensionSize = EGifGCBToExtension(&Control, Extension);
		// The control block carries the delay for the image that follows it, so it goes out first.
		if (EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, int(ExtensionSize), Extension) == GIF_ERROR ||
		    EGifPutImageDesc(Gif, 0, 0, Image.Width, Image.Height, false, Map.get()) == GIF_ERROR)
		{
			Fail(Gif->Error);
		}
		for (int32 Y = 0; Y < Image.Height; ++Y)
		{
			if (EGifPutLine(Gif, Indices.data() + size_t(Y) * size_t(Image.Width), Image.Width) == GIF_ERROR)
			{
				Fail(Gif->Error);
			}
		}
	}

	void Finish()
	{
		int Error = 0;
		const int Status = EGifCloseFile(Gif, &Error);
		// The library has released the handle by now, even on an error, and the destructor must
		// not close it again.
		Gif = nullptr;
		if (Status == GIF_ERROR)
		{
			Fail(Error);
		}
		// Bytes is complete only after the close above, which writes the end of the GIF.
		WriteFileAtomically(Path, Bytes);
	}

private:
	[[noreturn]] void Fail(int Error) const
	{
		const char* Text = GifErrorString(Error);
		throw FInputError(Path, "", 0, std::string("cannot encode the GIF: ") + (Text != nullptr ? Text : "unknown error"));
	}

	std::string Path;
	std::string Bytes;
	GifFileType* Gif = nullptr;
};
} // namespace

// Returns false and leaves OutFormat as it was for any other extension; case does not matter.
bool AnimationFormatFromPath(const std::string& Path, EAnimationFormat& OutFormat)
{
	const std::string Extension = LowercaseExtension(Path);
	if (Extension == ".webp")
	{
		OutFormat = EAnimationFormat::WebP;
		return true;
	}
	if (Extension == ".gif")
	{
		OutFormat = EAnimationFormat::Gif;
		return true;
	}
	return false;
}

// How many frames to advance per drawn frame, so that a GIF frame lasts at least 1/50 s, as many
// viewers slow down shorter ones. At 60 fps 0.02 * 60 = 1.2 rounds up to 2; at 30 fps it stays 1.
int32 GetAnimationFrameStep(EAnimationFormat Format, double SecondsPerFrame)
{
	// Written as a negation so that NaN, like zero and negative values, also gives 1.
	if (Format == EAnimationFormat::WebP || !(SecondsPerFrame > 0.0))
	{
		return 1;
	}
	// A hair under 1/50 s counts as 1/50 s, so that 100 fps takes every second frame, not every third.
	return std::max(1, int32(std::ceil(0.02 / SecondsPerFrame - 1e-6)));
}

// Rounds the ends of each frame rather than its length, so that errors do not add up. Frames 1/30
// s apart in units of 0.01 s end at 3, 7 and 10, which gives delays of 3, 4 and 3. The last frame
// repeats the interval before it, and a single frame uses FallbackSeconds.
std::vector<int32> GetFrameDelays(const std::vector<double>& Times, double Unit, double FallbackSeconds)
{
	std::vector<int32> Delays;
	for (size_t Index = 0; Index < Times.size(); ++Index)
	{
		double Seconds = FallbackSeconds;
		if (Index + 1 < Times.size())
		{
			Seconds = Times[Index + 1] - Times[Index];
		}
		else if (Index > 0)
		{
			Seconds = Times[Index] - Times[Index - 1];
		}
		// A frame runs from its time to its time plus its interval, both rounded to the unit from
		// the first frame's time; every frame shows for at least one unit.
		const int64 Begin = std::llround((Times[Index] - Times[0]) / Unit);
		const int64 End = std::llround((Times[Index] - Times[0] + std::max(Seconds, 0.0)) / Unit);
		Delays.push_back(int32(std::max<int64>(1, End - Begin)));
	}
	return Delays;
}

void DrawAnimatedPicture(const std::vector<FFrameSnapshot>& Snapshots, EDrawView View, const std::string& Title,
                         double FallbackSeconds, const std::string& Path)
{
	check(!Snapshots.empty());
	EAnimationFormat Format = EAnimationFormat::WebP;
	// The return value is not needed: another extension leaves the WebP set above.
	AnimationFormatFromPath(Path, Format);
	const std::vector<FLegendEntry> Legend = MakeLegend(Snapshots);
	const FSheetLayout Layout = FSheetLayout::Make(1, View, Title, Legend);
	// One scale for every frame: fit them all as if they were panels, then put each in panel 0.
	std::vector<FPanelProjection> Projections = FitPanels(Snapshots, Layout, View);
	std::vector<double> Times;
	for (size_t Index = 0; Index < Snapshots.size(); ++Index)
	{
		// Moves each frame to the place of the first panel; the rest of its projection stays as
		// FitPanels made it.
		Projections[Index].Left = Projections[0].Left;
		Projections[Index].Top = Projections[0].Top;
		Times.push_back(Snapshots[Index].Time);
	}
	// WebP counts in milliseconds, GIF in hundredths of a second.
	const double Unit = Format == EAnimationFormat::WebP ? 0.001 : 0.01;
	const std::vector<int32> Delays = GetFrameDelays(Times, Unit, FallbackSeconds);

	std::unique_ptr<FWebPWriter> WebP;
	std::unique_ptr<FGifWriter> Gif;
	if (Format == EAnimationFormat::WebP)
	{
		WebP = std::make_unique<FWebPWriter>(Layout.GetWidth(), Layout.GetHeight(), Path);
	}
	else
	{
		Gif = std::make_unique<FGifWriter>(Layout.GetWidth(), Layout.GetHeight(), Path);
	}
	FProgressBar Progress("drawing", int64(Snapshots.size()));
	int32 Timestamp = 0;
	for (size_t Index = 0; Index < Snapshots.size(); ++Index)
	{
		// The page serves as a canvas for ReadPixels, which needs an image surface.
		FContactSheet Page(Layout, EPictureFormat::Png, std::string());
		Page.DrawTitle(Title);
		DrawPanel(Page, 0, Snapshots[Index], Projections[Index], View);
		Page.DrawLegend(Legend);
		const FRgbImage Image = ReadPixels(Page.GetSurface());
		if (WebP)
		{
			WebP->Add(Image, Timestamp);
		}
		else
		{
			Gif->Add(Image, Delays[Index]);
		}
		// Advanced after the frame is added, so WebP gets start times: delays of 17, 16 and 17 add
		// frames at 0, 17 and 33, and the 50 left over is the end that Finish needs.
		Timestamp += Delays[Index];
		Progress.Update(int64(Index) + 1);
	}
	Progress.Finish();
	if (WebP)
	{
		WebP->Finish(Timestamp);
	}
	else
	{
		Gif->Finish();
	}
}
} // namespace Yurayu
