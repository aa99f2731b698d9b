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
#   make test-asan  the whole suite built with AddressSanitizer and
#                UndefinedBehaviorSanitizer, in build-asan/ and install-asan/
#   make test-tsan  the concurrency tests built with ThreadSanitizer, in
#                build-tsan/ and install-tsan/ (suppressions: scripts/tsan.supp)
#   make test-humble  every package except the stand-ins under src/compat,
#                built against the ROS 2 Humble install whose setup file is
#                ROS_SETUP (default /opt/ros/humble/setup.bash) in
#                build-humble/ and install-humble/, and their tests run once
#                with Fast DDS and once with Cyclone DDS
#   make clean   remove build/, install/, log/ and the sanitizer trees
#
# ROBOT=1 builds on a robot with ROS 2 Humble and BehaviorTree.CPP 3.8
# installed (source /opt/ros/humble/setup.bash first): it installs no Debian
# packages and leaves out the stand-ins under src/compat and src/platform.
#
# JOBS sets colcon's parallel package builds and make's jobs. By default it is
# the machine's cores, fewer where free memory is short: the heaviest compile
# unit peaks at about 0.8 GiB resident, so one job is allowed per GiB
# available. make also starts no new job while the load average is above
# JOBS, so packages built side by side do not multiply the jobs.

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := build

# ROS tools need Debian's interpreter, not a python3 found earlier on PATH.
export PATH := /usr/bin:$(PATH)

ifeq ($(origin JOBS),undefined)
JOBS := $(shell n=$$(nproc); m=$$(awk '/^MemAvailable:/ {print int($$2 / 1048576)}' /proc/meminfo); \
	(( m < n )) && n=$$m; echo $$(( n > 0 ? n : 1 )))
endif
MAKE_JOBS := -j$(JOBS) -l$(JOBS)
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

COLCON_BUILD := MAKEFLAGS='$(MAKE_JOBS)' colcon build $(COLCON_PATHS) $(COLCON_SELECT) \
	--parallel-workers $(JOBS) $(COLCON_EVENTS) \
	--cmake-args -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3

COLCON_TEST := MAKEFLAGS='$(MAKE_JOBS)' colcon test $(COLCON_PATHS) $(COLCON_SELECT) \
	--parallel-workers $(JOBS) $(COLCON_EVENTS) --return-code-on-test-failure

# Sanitizer builds: the same packages, compiled and linked with the sanitizer,
# in trees of their own so that they never mix with the normal build. Any
# report fails its test: ASan and UBSan stop the process at the first error,
# LeakSanitizer and TSan report at exit with a failing exit status.
# TSan keeps the longest access history (history_size=7), so that a report's
# earlier access keeps its stack and the suppressions can judge it; a gRPC
# call's metadata written on a worker and read on gRPC's own thread is
# otherwise reported with no stack at all.
# -O1 and line tables only: reports keep their file:line stacks, and the
# sanitized trees compile in little more than half the time of -O2 -g.
SANITIZER_OPT := -O1 -g1 -DNDEBUG
ASAN_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
SANITIZER_ENV := \
	ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:halt_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	TSAN_OPTIONS=halt_on_error=0:exitcode=66:second_deadlock_stack=1:history_size=7:suppressions=$(CURDIR)/scripts/tsan.supp

# The tests that run threads against each other: the stand-in executors,
# services, topics, timers and lifecycle, the synchronous service call, and
# the node's dispatch, workers, trees, recovery and uploads. The fault storm
# and the end-to-end day are left out: with them CI would no longer fit its
# hour on a 2-core machine.
TSAN_PACKAGES := rclcpp rclcpp_lifecycle common_util brimvale_exception_center
TSAN_TESTS := ^(test_(executors|services|topics|timers|lifecycle_.*|sync_call_service)|core_main_road_test|core_worker_test|tree_nodes_test|error_recovery_test|upload_.*_test)$$

# $(call sanitizer_build,VARIANT,FLAGS[,COLCON_SELECTION,CMAKE_ARGS])
sanitizer_build = MAKEFLAGS='$(MAKE_JOBS)' colcon build $(COLCON_PATHS) $(COLCON_SELECT) $(3) \
	--build-base build-$(1) --install-base install-$(1) \
	--parallel-workers $(JOBS) $(COLCON_EVENTS) \
	--cmake-args -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3 \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(SANITIZER_OPT)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SANITIZER_OPT)" \
	  "-DCMAKE_C_FLAGS=$(2)" "-DCMAKE_CXX_FLAGS=$(2)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(2)" "-DCMAKE_SHARED_LINKER_FLAGS=$(2)" \
	  "-DCMAKE_MODULE_LINKER_FLAGS=$(2)" $(4)

# $(call sanitizer_test,VARIANT,PACKAGES,CTEST_ARGS)
sanitizer_test = status=0; \
	$(SANITIZER_ENV) MAKEFLAGS='$(MAKE_JOBS)' colcon test $(COLCON_PATHS) $(COLCON_SELECT) \
	  --build-base build-$(1) --install-base install-$(1) \
	  --packages-select $(2) --parallel-workers $(JOBS) $(COLCON_EVENTS) \
	  --return-code-on-test-failure $(3) || status=$$?; \
	colcon test-result --test-result-base build-$(1) --verbose || status=1; \
	scripts/test-summary build-$(1) $(2) || status=1; \
	exit $$status

NODE := install/brimvale_exception_center/lib/brimvale_exception_center/exception_handle_center
SIM := install/brimvale_exception_center/lib/brimvale_exception_center/exception_handle_center_sim
SIM_ARGS ?=

.PHONY: build test test-asan test-tsan test-humble run run-node bench deps clean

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

test-asan: deps
	$(call sanitizer_build,asan,$(ASAN_FLAGS))
	@$(call sanitizer_test,asan,$$(colcon list $(COLCON_PATHS) $(COLCON_SELECT) --names-only))

# The packages whose tests TSan does not run are built without their tests.
test-tsan: deps
	$(call sanitizer_build,tsan,$(TSAN_FLAGS),--packages-skip $(TSAN_PACKAGES),-DBUILD_TESTING=OFF)
	$(call sanitizer_build,tsan,$(TSAN_FLAGS),--packages-select $(TSAN_PACKAGES))
	@$(call sanitizer_test,tsan,$(TSAN_PACKAGES),--ctest-args -R '$(TSAN_TESTS)')

# Against a real ROS 2 Humble: the stand-ins under src/compat (and with
# ROBOT=1 the robot's own packages under src/platform) come from the install.
# Test processes talk over DDS there, and tests of different processes use the
# same node and service names, so packages and tests run one at a time, with
# DDS traffic kept on this machine.
ROS_SETUP ?= /opt/ros/humble/setup.bash
HUMBLE_RMWS := rmw_fastrtps_cpp rmw_cyclonedds_cpp
HUMBLE_SELECT = --packages-ignore $(shell colcon list --base-paths src/compat \
	$(if $(ROBOT),src/platform) --names-only)
HUMBLE_TREES := --build-base build-humble --install-base install-humble

test-humble: deps
	@set +u; source $(ROS_SETUP); set -u; \
	export ROS_LOCALHOST_ONLY=1; \
	MAKEFLAGS='$(MAKE_JOBS)' colcon build $(COLCON_PATHS) $(HUMBLE_SELECT) $(HUMBLE_TREES) \
	  --parallel-workers $(JOBS) $(COLCON_EVENTS) \
	  --cmake-args -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3; \
	packages=$$(colcon list $(COLCON_PATHS) $(HUMBLE_SELECT) --names-only); \
	status=0; \
	for rmw in $(HUMBLE_RMWS); do \
	  echo "=== tests with RMW_IMPLEMENTATION=$$rmw"; \
	  RMW_IMPLEMENTATION=$$rmw colcon test $(COLCON_PATHS) $(HUMBLE_SELECT) $(HUMBLE_TREES) \
	    --parallel-workers 1 $(COLCON_EVENTS) --return-code-on-test-failure || status=1; \
	  colcon test-result --test-result-base build-humble --verbose || status=1; \
	  scripts/test-summary build-humble $$packages || status=1; \
	done; \
	exit $$status

run: build
	@set +u; source install/setup.bash; set -u; exec $(SIM) $(SIM_ARGS)

run-node: build
	@set +u; source install/setup.bash; set -u; exec $(NODE) $(ARGS)

bench: build
	@scripts/perf-report build

clean:
	rm -rf build install log build-asan install-asan build-tsan install-tsan build-humble install-humble
