#pragma once
// Whether another copy of the window is running. The window provides the answer (a lock held
// for the life of its process); the common module only asks.
class Plat_InstanceQuery {
public:
    virtual ~Plat_InstanceQuery() = default;
    virtual bool anotherInstanceRunning() = 0;
};
