#pragma once
// Fixed addresses that the output files contain: settings of the program, not of the INI file.

// Loader of the Google Maps API version 2; the user's key follows it directly. The ampersands
// stand as "&amp;" because the address sits in an XHTML attribute.
inline constexpr const char* Cmn_MapsApiLoaderAddress = "https://maps.google.com/maps?file=api&amp;v=2&amp;key=";

// The maker's home page, linked from the credit line of every KML file.
inline constexpr const char* Cmn_MakerHomePage = "https://brackenfold.example.org/";

// Leaflet 1.9.4 for the Leaflet page, from pinned addresses of a public CDN. The integrity hashes
// are those of the very files, so a browser refuses any other bytes under these addresses.
inline constexpr const char* Cmn_LeafletCssAddress = "https://unpkg.com/leaflet@1.9.4/dist/leaflet.css";
inline constexpr const char* Cmn_LeafletCssIntegrity = "sha256-p4NxAoJBhIIN+hmNHrzRCf9tD/miZyoHS5obTRR9BMY=";
inline constexpr const char* Cmn_LeafletJsAddress = "https://unpkg.com/leaflet@1.9.4/dist/leaflet.js";
inline constexpr const char* Cmn_LeafletJsIntegrity = "sha256-20nQCchB9co0qIjJZRGuk2/Z9VM+kNiyxNV1lvTlZBo=";

// The tiles of the Leaflet page, and the credit each provider asks for (HTML, shown in the map's
// corner): GSI wants "地理院タイル" linked to its terms, OpenStreetMap its copyright page.
inline constexpr const char* Cmn_GsiStandardTiles = "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png";
inline constexpr const char* Cmn_GsiPaleTiles = "https://cyberjapandata.gsi.go.jp/xyz/pale/{z}/{x}/{y}.png";
inline constexpr const char* Cmn_GsiPhotoTiles = "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg";
inline constexpr const char* Cmn_OsmTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
inline constexpr const char* Cmn_GsiAttribution =
    "<a href=\"https://maps.gsi.go.jp/development/ichiran.html\" target=\"_blank\">地理院タイル</a>";
inline constexpr const char* Cmn_OsmAttribution =
    "&copy; <a href=\"https://www.openstreetmap.org/copyright\" target=\"_blank\">OpenStreetMap</a> contributors";
