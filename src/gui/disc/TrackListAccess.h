#pragma once

class DiscTracks;

// What the main window's player and extraction panels and the CDDB window
// use of the track list: the disc's tracks, the selected row (row k is track
// k), the keyboard focus, the drive poll that they pause and resume, the
// title cache, the drive choice and the rename of a row.
class TrackListAccess {
public:
    virtual ~TrackListAccess() = default;
    virtual DiscTracks& Tracks() = 0;
    // The selected row's track; 0 when no row is selected.
    virtual int SelectedTrack() const = 0;
    virtual void SelectTrack(int track) = 0;
    virtual void FocusTrackList() = 0;
    virtual void StartDrivePoll() = 0;
    virtual void StopDrivePoll() = 0;
    // Writes the current disc's titles into its title cache file.
    virtual void WriteTitleCache() = 0;
    // The chosen drive's index in the drive list (-1: none), and choosing one
    // as the user does, which reads its disc.
    virtual int SelectedDrive() const = 0;
    virtual void SelectDrive(int drive) = 0;
    // Starts editing the selected row's title in place.
    virtual void RenameSelectedTitle() = 0;
};
