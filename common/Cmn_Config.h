#pragma once
// Fixed addresses that the output files contain: settings of the program, not of the INI file.

// Loader of the Google Maps API version 2; the user's key follows it directly. The ampersands
// stand as "&amp;" because the address sits in an XHTML attribute.
inline constexpr const char* Cmn_MapsApiLoaderAddress = "https://maps.google.com/maps?file=api&amp;v=2&amp;key=";

// The maker's home page, linked from the credit line of every KML file.
inline constexpr const char* Cmn_MakerHomePage = "https://brackenfold.example.org/";
