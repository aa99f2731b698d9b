# Build, test and run the workspace with colcon.
#
#   make build   install missing Debian packages, then colcon build
#   make test    build, colcon test, then the results and one summary line
#   make run     build, then run the simulated robot: the real node with fake
#                peers, state publishers and a cloud server in one process,
#                through a scripted fault scenario (SIM_ARGS=--log adds the
#                node's own log lines)
#   make run-node  build, then start the bare exception_handle_center node
#                (ROS arguments through ARGS="--ros-args -p name:=value ...")
#   make bench   build, then run the node's benchmarks (performance report)
#   make clean   remove build/, install/ and log/
#
# ROBOT=1 builds on a robot with ROS 2 Humble and BehaviorTree.CPP 3.8
# installed (source /opt/ros/humble/setup.bash first): it installs no Debian
# packages and leaves out the stand-ins under src/compat and src/platform.
#
# JOBS sets colcon's parallel package builds and make's jobs (default 1).

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := build

# ROS tools need Debian's interpreter, not a python3 found earlier on PATH.
export PATH := /usr/bin:$(PATH)

JOBS ?= 1
ROBOT ?=
ARGS ?=

COLCON_PATHS := --base-paths src
ifneq ($(ROBOT),)
STAND_INS = $(shell colcon list --base-paths src/compat src/platform --names-only)
COLCON_SELECT = $(if $(STAND_INS),--packages-ignore $(STAND_INS))
endif

# Without a terminal colcon's status line is noise; its per-package lines and
# every stderr line remain.
COLCON_EVENTS := --event-handlers desktop_notification- status-

COLCON_BUILD := MAKEFLAGS=-j$(JOBS) colcon build $(COLCON_PATHS) $(COLCON_SELECT) \
	--parallel-workers $(JOBS) $(COLCON_EVENTS) \
	--cmake-args -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3

COLCON_TEST := MAKEFLAGS=-j$(JOBS) colcon test $(COLCON_PATHS) $(COLCON_SELECT) \
	--parallel-workers $(JOBS) $(COLCON_EVENTS) --return-code-on-test-failure

NODE := install/brimvale_exception_center/lib/brimvale_exception_center/exception_handle_center
SIM := install/brimvale_exception_center/lib/brimvale_exception_center/exception_handle_center_sim
SIM_ARGS ?=

.PHONY: build test run run-node bench deps clean

deps:
ifeq ($(ROBOT),)
	@scripts/install-debian-packages
endif

build: deps
	$(COLCON_BUILD)

test: build
	@status=0; \
	$(COLCON_TEST) || status=$$?; \
	colcon test-result --test-result-base build --verbose || status=1; \
	scripts/test-summary build $$(colcon list $(COLCON_PATHS) $(COLCON_SELECT) --names-only) || status=1; \
	exit $$status

run: build
	@set +u; source install/setup.bash; set -u; exec $(SIM) $(SIM_ARGS)

run-node: build
	@set +u; source install/setup.bash; set -u; exec $(NODE) $(ARGS)

bench: build
	@scripts/perf-report build

clean:
	rm -rf build install log
