// Decoding the animated pictures that `yurayu draw` writes, through the same libraries' decoders:
// frame count, canvas size, each frame's delay and a digest of its pixels.
#pragma once

#include <gif_lib.h>
#include <webp/demux.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace YurayuTest
{
// Turns an encoded animation back into numbers that tests can compare. DecodeWebP takes the bytes
// of a file and DecodeGif a path; both fill an FDecodedAnimation and report failure by leaving
// bValid false. Digests compare only within one format, since WebP frames are hashed as RGBA
// canvases and GIF frames as palette indices.
struct FDecodedAnimation
{
	// Check this first: a decode that stops halfway leaves the size and the earlier frames filled
	// in.
	bool bValid = false;
	int Width = 0;
	int Height = 0;
	/** Per frame: how long it shows (milliseconds) and a hash of its pixels. */
	std::vector<int> DelaysMs;
	std::vector<size_t> Digests;
};

// The value of std::hash may differ between library builds, so compare digests with each other and
// not with stored numbers.
inline size_t DigestBytes(const uint8_t* Data, size_t Size)
{
	return std::hash<std::string>()(std::string(reinterpret_cast<const char*>(Data), Size));
}

inline FDecodedAnimation DecodeWebP(const std::string& Bytes)
{
	FDecodedAnimation Result;
	WebPData Data{reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()};
	WebPAnimDecoderOptions Options;
	WebPAnimDecoderOptionsInit(&Options);
	Options.color_mode = MODE_RGBA;
	WebPAnimDecoder* Decoder = WebPAnimDecoderNew(&Data, &Options);
	if (Decoder == nullptr)
	{
		return Result;
	}
	WebPAnimInfo Info;
	WebPAnimDecoderGetInfo(Decoder, &Info);
	Result.Width = int(Info.canvas_width);
	Result.Height = int(Info.canvas_height);
	int Previous = 0;
	while (WebPAnimDecoderHasMoreFrames(Decoder))
	{
		// Points into the decoder's own buffer, which the next frame overwrites, so it is hashed
		// at once and not freed here.
		uint8_t* Pixels = nullptr;
		int Timestamp = 0; // the frame's end time
		if (!WebPAnimDecoderGetNext(Decoder, &Pixels, &Timestamp))
		{
			WebPAnimDecoderDelete(Decoder);
			return Result;
		}
		// End times 40 and 100 give delays of 40 and 60.
		Result.DelaysMs.push_back(Timestamp - Previous);
		Previous = Timestamp;
		Result.Digests.push_back(DigestBytes(Pixels, size_t(Result.Width) * size_t(Result.Height) * 4));
	}
	WebPAnimDecoderDelete(Decoder);
	Result.bValid = Info.frame_count == Result.DelaysMs.size();
	return Result;
}

inline FDecodedAnimation DecodeGif(const std::string& Path)
{
	FDecodedAnimation Result;
	int Error = 0;
	GifFileType* Gif = DGifOpenFileName(Path.c_str(), &Error);
	if (Gif == nullptr)
	{
		return Result;
	}
	if (DGifSlurp(Gif) == GIF_OK)
	{
		Result.bValid = true;
		Result.Width = Gif->SWidth;
		Result.Height = Gif->SHeight;
		for (int Index = 0; Index < Gif->ImageCount; ++Index)
		{
			GraphicsControlBlock Control;
			// Stays -1 when the frame has no control block, which shows up as a delay of -10.
			Control.DelayTime = -1;
			DGifSavedExtensionToGCB(Gif, Index, &Control);
			// GIF counts in hundredths of a second.
			Result.DelaysMs.push_back(Control.DelayTime * 10);
			const SavedImage& Image = Gif->SavedImages[Index];
			Result.Digests.push_back(DigestBytes(Image.RasterBits, size_t(Image.ImageDesc.Width) * size_t(Image.ImageDesc.Height)));
			// A frame smaller than the canvas makes the result invalid, as its raster alone is not
			// the whole picture.
			Result.bValid = Result.bValid && Image.ImageDesc.Width == Gif->SWidth && Image.ImageDesc.Height == Gif->SHeight;
		}
	}
	DGifCloseFile(Gif, &Error);
	return Result;
}
} // namespace YurayuTest
